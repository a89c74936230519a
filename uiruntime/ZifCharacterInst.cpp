// The built-in members of character instances: clip properties read and written by scripts, the
// procedural-property record behind them, bounding boxes, the clip methods and their cache, and the
// binding of a text field's text to its variable, extern values or initial text up to the host string.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <bit>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifObject.h"

using ZifLinked::Ptr;
using ZifLinked::Word;

namespace {

// Pairs a member name with the code the read and write switches branch on. Both tables use small
// numbers for different members: 1 is _x in the clip table but autoSize in the text table, so a
// code means nothing without knowing which table it came from.
struct MemberName {
    const char* name;
    int code;
};

constexpr MemberName kSpriteMembers[] = {
    {"_x", 1},           {"_y", 2},          {"_xscale", 3},        {"_yscale", 4},      {"_currentframe", 5},
    {"_totalframes", 6}, {"_alpha", 7},      {"_visible", 8},       {"_width", 9},       {"_height", 10},
    {"_rotation", 11},   {"_target", 12},    {"_framesloaded", 13}, {"_name", 14},       {"_droptarget", 15},
    {"_url", 16},        {"_highquality", 17}, {"_focusrect", 18},  {"_soundbuftime", 19}, {"_quality", 20},
    {"_xmouse", 21},     {"_ymouse", 22},    {"extern", 23},        {"setInterval", 24}, {"clearInterval", 25},
    {"isNaN", 26},       {"unescape", 27},   {"escape", 28},        {"attachMovie", 100}, {"duplicateMovieClip", 101},
    {"getURL", 102},     {"gotoAndPlay", 103}, {"gotoAndStop", 104}, {"loadMovie", 105}, {"loadVariables", 106},
    {"play", 107},       {"prevFrame", 108}, {"removeMovieClip", 109}, {"stop", 110},    {"getBytesLoaded", 111},
    {"getBytesTotal", 112}, {"nextFrame", 113}, {"createTextField", 114}, {"getDepth", 115},
    {"createEmptyMovieClip", 116}, {"getBounds", 117}, {"hitTest", 118}, {"removeTextField", 119},
    {"swapDepths", 120}, {"unloadMovie", 121}, {"onData", 200},     {"onDragOut", 201},  {"onDragOver", 202},
    {"onEnterFrame", 203}, {"onKeyDown", 204}, {"onKeyUp", 205},    {"onKillFocus", 206}, {"onLoad", 207},
    {"onMouseDown", 208}, {"onMouseMove", 209}, {"onMouseUp", 210}, {"onPress", 211},    {"onRelease", 212},
    {"onReleaseOutside", 213}, {"onRollOut", 214}, {"onRollOver", 215}, {"onSetFocus", 216}, {"onUnload", 217},
};

constexpr MemberName kTextMembers[] = {
    {"autoSize", 1},   {"background", 2}, {"backgroundColor", 3}, {"border", 4},     {"borderColor", 5},
    {"hscroll", 6},    {"length", 7},     {"maxChars", 8},        {"maxscroll", 9},  {"multiline", 10},
    {"scroll", 11},    {"text", 12},      {"textColor", 13},      {"textHeight", 14}, {"textWidth", 15},
    {"type", 16},      {"variable", 17},  {"wordWrap", 18},       {"_height", 19},   {"_width", 20},
};

// An exact-match table over a member list: 256 open-addressed slots keyed by the name's bytes.
template <size_t N>
class MemberTable {
public:
    // Places every name at its hash slot, stepping past taken slots and wrapping at 256. Slots
    // store indexes into the caller's array, whose address is kept rather than its contents, so
    // that array must outlive the table.
    explicit MemberTable(const MemberName (&names)[N]) {
        for (auto& s : slots_) s = -1;
        for (size_t i = 0; i < N; ++i) {
            uint32_t h = Hash(names[i].name);
            while (slots_[h] >= 0) h = (h + 1) & 255;
            slots_[h] = static_cast<int16_t>(i);
        }
        names_ = names;
    }
    // The length bounds reject most foreign names before any hashing. They must span the shortest
    // and longest name in the list: 2 for "_x" and 20 for "createEmptyMovieClip" in the clip
    // table, 4 and 15 in the text table. A new name outside its table's bounds would not be found
    // until the bounds given in the code functions are widened.
    int find(const char* name, size_t minLength, size_t maxLength) const {
        const size_t n = std::strlen(name);
        if (n < minLength || n > maxLength) return 0;
        // Probing stops at the first empty slot, which exists because the lists hold 68 and 20
        // names against 256 slots. A list that filled the table would make a miss loop forever.
        for (uint32_t h = Hash(name); slots_[h] >= 0; h = (h + 1) & 255)
            if (std::strcmp(names_[slots_[h]].name, name) == 0) return names_[slots_[h]].code;
        return 0;
    }

private:
    // 32-bit FNV-1a cut to its low 8 bits. The constructor and find must share it, since a name is
    // looked for from the slot where it was first tried.
    static uint32_t Hash(const char* s) {
        uint32_t h = 2166136261u;
        for (; *s != 0; ++s) h = (h ^ static_cast<uint8_t>(*s)) * 16777619u;
        return h & 255;
    }
    // Index into names_, or -1 for an empty slot, which is what ends a probe.
    int16_t slots_[256];
    const MemberName* names_;
};

const MemberTable<std::size(kSpriteMembers)> gSpriteTable(kSpriteMembers);
const MemberTable<std::size(kTextMembers)> gTextTable(kTextMembers);

// ---- Method cache ----

ZifNativeFunction* gMethodCache[9] = {};
// Order matters: MethodSlot returns indexes into this array, and gMethodCache runs parallel to it.
// A new method needs an entry here, a case there and larger array sizes.
constexpr ZifNativeFn kMethods[9] = {
    &ZifCharacterInst::sMethod_duplicateMovieClip, &ZifCharacterInst::sMethod_gotoAndPlay,
    &ZifCharacterInst::sMethod_gotoAndStop,        &ZifCharacterInst::sMethod_loadMovie,
    &ZifCharacterInst::sMethod_removeMovieClip,    &ZifCharacterInst::sMethod_stop,
    &ZifCharacterInst::sMethod_getDepth,           &ZifCharacterInst::sMethod_swapDepths,
    &ZifCharacterInst::sMethod_unloadMovie,
};

// Creates the function value on first use and keeps one hold on it, so repeated reads of a method
// answer the same object until clearMethodCache empties the slot.
ZifValue* CachedMethod(int slot) {
    if (gMethodCache[slot] == nullptr) {
        gMethodCache[slot] = ZifNativeFunction::create(kMethods[slot]);
        ZifHold(gMethodCache[slot]);
    }
    return gMethodCache[slot];
}

// Maps a clip member code to its place in kMethods. Method names without a place, such as play
// (107), give -1 and the lookup then answers null for them.
int MethodSlot(int code) {
    switch (code) {
    case 101: return 0;
    case 103: return 1;
    case 104: return 2;
    case 105: return 3;
    case 109: return 4;
    case 110: return 5;
    case 115: return 6;
    case 120: return 7;
    case 121: return 8;
    default: return -1;
    }
}

// Arguments are read by position from the top of the value stack: Top(0) is a method's first
// argument, Top(1) its second.
ZifValue* Top(int32_t depth) { return gZifActionInterpreter.stack.peek(depth); }
bool Is(ZifValue* v, uint32_t type) { return v != nullptr && v->getIsDefined() && v->getVtblIndex() == type; }

// Integer of a value: undefined 0, boolean its value, string its leading number, float truncated.
int32_t IntegerOf(ZifValue* v) { return v->toInteger(); }
// Types other than boolean, integer, string and float, undefined among them, count as 0, as does a
// null pointer.
float NumberOf(ZifValue* v) {
    if (Is(v, kZifTypeBoolean) || Is(v, kZifTypeInteger)) return static_cast<float>(v->toInteger());
    if (Is(v, kZifTypeString) || Is(v, kZifTypeFloat)) return v->toFloat();
    return 0.0f;
}

ZifValue* NewFloat(float f) { return ZifOrUndefined(ZifFloat::create(f)); }
ZifValue* NewInteger(int32_t i) { return ZifOrUndefined(ZifInteger::create(i)); }
ZifValue* NewBoolean(bool b) { return ZifOrUndefined(ZifBoolean::create(b)); }
ZifValue* NewString(const char* s) { return ZifOrUndefined(ZifString::create(s)); }

// The nearest sprite-like instance at or above an instance.
ZifCIH* SpriteAncestor(ZifCIH* c) {
    while (c != nullptr && !c->isSpriteLike()) c = c->getParent();
    return c;
}

// A text field's variable read on its nearest sprite-like ancestor. Variables may name the field itself
// (or other fields bound the same way), so reading is cut off a few levels deep.
int gBindingDepth = 0;
// The counter is raised around the read because getVariable can come back here through another
// field's text member. Four nested reads go through and a fifth answers undefined, which ends a
// cycle such as a field bound to its own text.
ZifValue* ReadBoundVariable(ZifCIH* parent, const char* name) {
    ZifCIH* at = SpriteAncestor(parent);
    if (at == nullptr || gBindingDepth >= 4) return gpUndefinedValue;
    ++gBindingDepth;
    ZifValue* v = ZifActionInterpreter::getVariable(at, nullptr, name, true, true);
    --gBindingDepth;
    return v;
}

// Holds the new string before releasing the old one, so passing the string the slot already has
// cannot drop its last hold in between.
void Replace(ptr32<ZifString>& slot, ZifString* value) {
    ZifHold(value);
    ZifRelease(slot.get());
    slot = value;
}

// Clears the field before calling the host, so the record does not point at a string being freed.
// The empty-text marker did not come from the host and must not be handed to it. A null handle
// also tells ensureStringAllocated to build a new string.
void ReleaseHandle(ZifTextFieldInst* d) {
    ZifTextHandle* h = d->handle;
    d->handle = nullptr;
    if (h != nullptr && h != ZifEmptyAssetMarker() && gZifFuncs.deallocateString != nullptr)
        gZifFuncs.deallocateString(h);
}

// A missing string differs from every text, the empty one included, so a field that has not been
// set still counts as changed.
bool SameText(ZifString* a, const char* b) { return a != nullptr && std::strcmp(a->c_str(), b) == 0; }

// The word at offset 52 of the character record points to the text authored for the field; a null
// pointer reads as an empty text.
const char* InitialText(const uint8_t* character) {
    const char* t = PtrOf<const char>(Word(character + 52));
    return t != nullptr ? t : "";
}

// Depth sums of scripts saturate instead of wrapping.
int32_t AddDepth(int32_t a, int32_t b) {
    // Adds in 64 bits, where two 32-bit values cannot overflow, then clamps: 2147483647 + 16384
    // stays 2147483647. GoTo also uses it to turn a label's frame into a number counted from 1.
    const int64_t s = int64_t{a} + b;
    return s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s));
}

ZifCIH* AliveInstance(ZifValue* v) { return v != nullptr && v->isCIH(0) ? v->c_cih() : nullptr; }

}  // namespace

int ZifSpriteMemberCode(const char* name) { return name != nullptr ? gSpriteTable.find(name, 2, 20) : 0; }
int ZifTextMemberCode(const char* name) { return name != nullptr ? gTextTable.find(name, 4, 15) : 0; }

ZifTextHandle* ZifEmptyAssetMarker() {
    // The address is what counts, not the content: it differs from null, so an empty field has a
    // handle and is not rebuilt on each call, and it can be told apart from host strings by
    // comparing pointers.
    static uint32_t marker;
    return reinterpret_cast<ZifTextHandle*>(&marker);
}

void ZifCharacterInst::clearMethodCache() {
    // Each slot is emptied before its value is released, so code run by the release cannot pick up
    // a dying function. A later lookup creates a fresh one.
    for (ZifNativeFunction*& f : gMethodCache) {
        ZifNativeFunction* old = f;
        f = nullptr;
        ZifRelease(old);
    }
}

void ZifTextFieldInst::init(const uint8_t* c) {
    // Sets the fields whose starting value is not zero. The held strings and the handle are not
    // touched, so the record must arrive zeroed: Replace and ReleaseHandle would otherwise release
    // whatever bytes were there.
    maxScroll = 1;
    scroll = 1;
    backgroundColour = 0xFFFFFFFFu;
    borderColour = 0xFF000000u;
    autoSize = 3;
    textColour = Word(c + 32);
    // Right and bottom are copied to the instance because scripts change them through _width and
    // _height. Left and top are read from the character record when needed.
    boxRight = std::bit_cast<float>(Word(c + 16));
    boxBottom = std::bit_cast<float>(Word(c + 20));
}

// ---- Procedural properties ----------------------------------------------------------------------------

void ZifCIH::setupProceduralProperty() {
    // Builds the record from the current matrix and colour transform once. An existing record is
    // kept as it is, so a caller that changes the matrix directly does not update it here.
    if (procedural.raw() != 0) return;
    auto* r = static_cast<float*>(ZifHostAlloc(12 * sizeof(float)));
    if (r == nullptr) return;
    std::memset(r, 0, 12 * sizeof(float));
    const ZifMatrix& m = matrix;
    r[0] = m.tx;
    r[1] = m.ty;
    const double pi = 3.14159265358979323846;
    auto fold = [pi](double x) {
        // Brings an angle into -pi/2 to pi/2, treating directions half a turn apart as equal. A
        // mirrored axis therefore shows as a negative scale instead of a rotation: a = -1, b = 0
        // gives pi, which folds to 0, and xscale becomes -100.
        x = std::fmod(x, pi);
        if (x > pi / 2) x -= pi;
        if (x < -pi / 2) x += pi;
        return x;
    };
    // r1 is the angle of the x axis and r2 that of the y axis. They agree for a plain rotation;
    // for a skewed matrix the result lies midway along the shorter way between them. The record
    // has no place for skew.
    const double r1 = fold(std::atan2(double{m.b}, double{m.a}));
    const double r2 = fold(std::atan2(double{-m.c}, double{m.d}));
    const double rot = r1 + fold(r2 - r1) / 2;
    // Tiny angles are stored as exactly 0, because setProceduralProperty compares with 0.0f to
    // choose its unrotated path.
    if (std::fabs(rot) <= 0.0001) {
        r[6] = 0.0f;
        r[2] = 100.0f * m.a;
        r[3] = 100.0f * m.d;
    } else {
        r[6] = static_cast<float>(rot * 180.0 / pi);
        const double c = std::cos(rot), s = std::sin(rot);
        // Divides by the larger of cosine and sine to stay away from a near-zero divisor. For a =
        // 0, b = 2, c = -2, d = 0 the angle is 90 degrees, the cosine is about 0, and the sine
        // branch gives 100 * 2 / 1 = 200 for xscale and -100 * -2 / 1 = 200 for yscale.
        if (std::fabs(c) >= 0.0001 && std::fabs(c) >= std::fabs(s)) {
            r[2] = static_cast<float>(100.0 * m.a / c);
            r[3] = static_cast<float>(100.0 * m.d / c);
        } else if (std::fabs(s) >= 0.0001) {
            r[2] = static_cast<float>(100.0 * m.b / s);
            r[3] = static_cast<float>(-100.0 * m.c / s);
        } else {
            // Sine and cosine cannot both be near zero, so this is reached when the angle is not a
            // number, and gives neutral scales.
            r[2] = r[3] = 100.0f;
        }
    }
    // Alpha is kept as a percentage of the multiplier and the colour offsets on a 0 to 255 scale;
    // setProceduralProperty divides by the same factors on the way back.
    r[7] = 100.0f * cxform.mulA;
    r[8] = 255.0f * cxform.addR;
    r[9] = 255.0f * cxform.addG;
    r[10] = 255.0f * cxform.addB;
    r[11] = 1.0f;
    procedural = r;
}

void ZifCIH::setProceduralProperty(int32_t property, float value, bool scriptFlag) {
    // Out-of-range properties are ignored, and so is a write when the record cannot be allocated.
    // Otherwise the record takes the value and the matching part of the matrix or colour transform
    // is recomputed; 4, 5 and 11 change nothing but the record.
    if (property < 0 || property > 11) return;
    setupProceduralProperty();
    float* r = procedural.get();
    if (r == nullptr) return;
    // The mark follows the latest call: a call with false clears one left by an earlier true.
    scriptTransform = scriptFlag ? 1 : 0;
    r[property] = value;
    switch (property) {
    case 0: matrix.tx = value; break;
    case 1: matrix.ty = value; break;
    case 2:
    case 3:
    case 6: {
        // The scales and the rotation share four matrix cells, so a change to one rebuilds them
        // all from the record, which drops any skew. With xscale 200, yscale 100 and rotation 90,
        // a and d come out near 0, b near 2 and c near -1.
        const float sx = r[2] / 100.0f, sy = r[3] / 100.0f;
        if (r[6] == 0.0f) {
            matrix.a = sx;
            matrix.b = matrix.c = 0.0f;
            matrix.d = sy;
        } else {
            const float rad = r[6] * 0.0174533f;
            const float c = std::cos(rad), s = std::sin(rad);
            matrix.a = sx * c;
            matrix.b = sx * s;
            matrix.c = -sy * s;
            matrix.d = sy * c;
        }
        break;
    }
    case 7: cxform.mulA = value / 100.0f; break;
    case 8: cxform.addR = value / 255.0f; break;
    case 9: cxform.addG = value / 255.0f; break;
    case 10: cxform.addB = value / 255.0f; break;
    default: break;
    }
}

// ---- Bounding boxes ------------------------------------------------------------------------------------

void ZifCIH::getBoundingRect(ZifRect& rect) {
    // The box starts inside out so that the first point added sets all four sides. Without a
    // rendering context it stays that way, and callers clamp the negative extent to 0.
    rect = {1.0e9f, 1.0e9f, -1.0e9f, -1.0e9f};
    if (gpRenderingContext != nullptr) _getBoundingRect(*gpRenderingContext, rect);
}

void ZifCIH::_getBoundingRect(ZifRenderingContext& context, ZifRect& rect) {
    if (getVtblIndex() == kZifTypeLevel || inst.raw() == 0) return;
    // A copy, since the product is written over the context's matrix. It is put back at the end,
    // in the context and in the host, so that the next sibling starts from the parent's matrix
    // again.
    const ZifMatrix saved = context.matrix;
    ZifRenderingContext::multMatrix(saved, matrix, context.matrix);
    if (gZifFuncs.setVertexMatrix != nullptr) gZifFuncs.setVertexMatrix(&context.matrix);
    if (isSpriteLike()) {
        ZifDisplayListState* state = sprite()->displayList.state;
        for (ZifCIH* c = state != nullptr ? state->first() : nullptr; c != nullptr; c = c->next) {
            if (!c->getIsDefined() || c->getVtblIndex() == kZifTypeLevel || c->inst.raw() == 0) continue;
            // Masks are left out of the bounds: a clip depth of 0 or more marks one.
            if (c->inst->clipDepth >= 0) continue;
            c->_getBoundingRect(context, rect);
        }
    } else if (getIsDefined() && (getVtblIndex() == kZifTypeTextField || getVtblIndex() == kZifTypeShape)) {
        // The box is the one in the character record at offsets 8 to 20, so a text field's own
        // boxRight and boxBottom do not affect it.
        const uint8_t* ch = inst->character;
        float box[4];
        for (int i = 0; i < 4; ++i) box[i] = std::bit_cast<float>(Word(ch + 8 + 4 * i));
        context.expandBoundingRect(rect, box);
    }
    context.matrix = saved;
    if (gZifFuncs.setVertexMatrix != nullptr) gZifFuncs.setVertexMatrix(&context.matrix);
}

// ---- Text binding --------------------------------------------------------------------------------------

void ZifCIH::FillZifAllocateStringParameters(ZifAllocateStringParameters& p) {
    // Zeroing matters beyond tidiness: the answer fields read as 0 when the host does not fill
    // them in. The pointers placed in the request are borrowed from the movie data and the field's
    // held text.
    std::memset(&p, 0, sizeof p);
    if (!isTextField()) return;
    ZifTextFieldInst* d = textField();
    const uint8_t* ch = d->character;
    p.font = nullptr;
    // A negative index means no font. Otherwise the index is resolved in the movie that owns the
    // character, and its name is used only if the entry found really is a font.
    const int32_t fontIndex = static_cast<int32_t>(Word(ch + 24));
    if (fontIndex >= 0) {
        const uint8_t* font = ZifLinked::Character(ZifLinked::Owner(ch), fontIndex);
        if (font != nullptr && Word(font) == kZifCharFont) p.font = PtrOf<const char>(Word(font + 8));
    }
    p.left = std::bit_cast<float>(Word(ch + 8));
    p.top = std::bit_cast<float>(Word(ch + 12));
    // These come from the instance, not the character, so a width or height written by a script
    // takes effect when the string is next allocated.
    p.right = d->boxRight;
    p.bottom = d->boxBottom;
    p.layout28 = Word(ch + 28);
    p.autoSize = d->autoSize;
    p.multiline = Word(ch + 44);
    p.wordWrap = Word(ch + 48);
    p.textColour = d->textColour;
    p.backgroundColour = d->backgroundColour;
    p.borderColour = d->borderColour;
    p.background = d->background;
    p.border = d->border;
    p.layout36 = Word(ch + 36);
    p.scroll = d->scroll;
    p.text = d->text.raw() != 0 ? d->text->c_str() : "";
    // Style flags from the instance's name: b 4, f 2, o 8, s 1, r and a digit d: bits of d times 0x10.
    uint32_t style = 0;
    // Reads letters from the start of the name and stops at the first one that does not fit, or
    // after r and its digit. "br5" gives 4 + 0x10 + 0x40 = 0x54, while "bold" gives 4 + 8 = 0xC
    // and stops at l.
    for (const char* n = name.raw() != 0 ? name->c_str() : ""; *n != 0; ++n) {
        if (*n == 'b') style |= 4;
        else if (*n == 'f') style |= 2;
        else if (*n == 'o') style |= 8;
        else if (*n == 's') style |= 1;
        else if (*n == 'r' && n[1] >= '0' && n[1] <= '9') {
            // Only the low three bits of the digit count, so 9 acts like 1 and 8 sets nothing.
            const int digit = n[1] - '0';
            style |= (digit & 1 ? 0x10 : 0) | (digit & 2 ? 0x20 : 0) | (digit & 4 ? 0x40 : 0);
            break;
        } else {
            break;
        }
    }
    p.styleFlags = style;
}

void ZifCIH::ensureStringAllocated(ZifCIH* parentInstance) {
    if (!isTextField()) return;
    ZifTextFieldInst* d = textField();
    const uint8_t* ch = d->character;
    // Either a field without a host string yet or one whose handle was dropped by a layout or
    // colour change. Both force an allocation even if the text is the same.
    const bool needNew = d->lastAllocated.raw() == 0 || d->handle.raw() == 0;
    const char* var = d->variable.raw() != 0 ? d->variable->c_str() : nullptr;
    const char* dollar = var != nullptr ? std::strchr(var, '$') : nullptr;
    ZifUtf8String source;
    bool due = false;
    auto take = [&](const char* text) {
        // Copies the text, because it may point into the local buffer, a script value about to be
        // released, or the field's own string that is replaced further down. Work is due if a new
        // string is needed or the text differs from the one last allocated.
        source.clear();
        source.append(text);
        due = needNew || !SameText(d->lastAllocated, text);
    };
    char buffer[256];
    // A variable name containing '$' is not looked up: the field shows the name from the '$'
    // onwards, that character included.
    if (dollar != nullptr) {
        take(dollar);
    } else if (var == nullptr && d->text.raw() == 0) {
        take(InitialText(ch));
    } else {
        ZifValue* v = var != nullptr ? ReadBoundVariable(parentInstance, var) : gpUndefinedValue;
        if (!v->getIsDefined()) {
            // An undefined variable whose name starts with "e." is asked of the host under the
            // rest of its name. That happens only when a new string is needed, so a changed host
            // value is not seen while the current handle lives. If the host has no text for it,
            // the field is left as it was.
            if (var != nullptr && std::strncmp(var, "e.", 2) == 0) {
                ZifExternValue value;
                if (needNew && gZifFuncs.getExternVariable != nullptr &&
                    gZifFuncs.getExternVariable(var + 2, &value) != 0 && value.kind == kZifExternText)
                    take(value.text != nullptr ? value.text : "");
            } else if (d->text.raw() != 0) {
                take(d->text->c_str());
            } else {
                take(InitialText(ch));
            }
        } else {
            // Held while its text is in use, since vt may point into the value itself.
            ZifHold(v);
            const char* vt = v->toString(buffer, sizeof buffer);
            // The variable wins only when it has changed since it was last seen; otherwise the
            // field's own text stands. With the variable at "5" and a script writing "hi" to text,
            // the field keeps "hi" until the variable becomes, say, "6".
            if (d->lastVariableText.raw() == 0 || !SameText(d->lastVariableText, vt)) {
                Replace(d->lastVariableText, ZifString::create(vt));
                take(vt);
            } else {
                take(d->text.raw() != 0 ? d->text->c_str() : vt);
            }
            ZifRelease(v);
        }
    }
    if (!due) return;
    ZifString* s = ZifString::create(source.c_str(), source.size());
    if (s == nullptr) return;
    // Both slots hold the same string, so the next call finds the text unchanged and does nothing
    // until the text differs or the handle is released.
    Replace(d->lastAllocated, s);
    Replace(d->text, s);
    ReleaseHandle(d);
    // The host is not called for an empty text; the shared marker fills the handle instead and the
    // measured size is 0.
    if (source.size() == 0) {
        d->handle = ZifEmptyAssetMarker();
        d->textWidth = d->textHeight = 0.0f;
        return;
    }
    ZifAllocateStringParameters p;
    FillZifAllocateStringParameters(p);
    p.text = s->c_str();
    ZifTextHandle* h = gZifFuncs.allocateString != nullptr ? gZifFuncs.allocateString(&p) : nullptr;
    // If the host gives no string the handle stays null, and the next call tries again. The
    // measurements are taken from the request either way, and are 0 when there is no callback.
    d->handle = h;
    d->maxScroll = p.maxScroll;
    d->textWidth = p.textWidth;
    d->textHeight = p.textHeight;
    d->hostWord = p.hostWord;
}

// ---- Reading members -------------------------------------------------------------------------------------

namespace {

ZifValue* TextMemberRead(ZifCIH* h, int code) {
    ZifTextFieldInst* d = h->textField();
    const uint8_t* ch = d->character;
    char buffer[256];
    switch (code) {
    // Codes without a case answer null, which sends the lookup on to the clip members.
    case 1: return NewString(d->autoSize == 0 ? "left" : d->autoSize == 1 ? "right" : d->autoSize == 2 ? "center" : "none");
    case 2: return NewBoolean(d->background != 0);
    case 4: return NewBoolean(d->border != 0);
    // Scripts see colours as 0xRRGGBB: the alpha byte that writes force to 0xFF is masked off
    // again.
    case 3: return NewInteger(static_cast<int32_t>(d->backgroundColour & 0xFFFFFF));
    case 5: return NewInteger(static_cast<int32_t>(d->borderColour & 0xFFFFFF));
    case 13: return NewInteger(static_cast<int32_t>(d->textColour & 0xFFFFFF));
    case 7: return NewInteger(d->text.raw() != 0 ? static_cast<int32_t>(d->text->size()) : 0);
    case 8: return gpUndefinedValue;
    case 9: return NewInteger(d->maxScroll);
    case 11: return NewInteger(d->scroll);
    case 10: return NewBoolean((Word(ch + 44) & 0xFFFFFF) != 0);
    case 18: return NewBoolean((Word(ch + 48) & 0xFFFFFF) != 0);
    case 15: return NewFloat(d->textWidth + 4.0f);
    case 14: return NewFloat(d->textHeight + 4.0f);
    case 16: return NewString("dynamic");
    case 17: return d->variable.raw() != 0 ? static_cast<ZifValue*>(d->variable.get()) : gpUndefinedValue;
    case 20: {
        // With autoSize none, the width is the box edge, the same field a _width write stores
        // into. In the other modes it is the width the host measured at the last allocation.
        const float w = d->autoSize == 3 ? d->boxRight : d->textWidth;
        return NewFloat(w > 0.0f ? w : 0.0f);
    }
    case 19: {
        const float v = d->autoSize == 3 ? d->boxBottom : d->textHeight;
        return NewFloat(v > 0.0f ? v : 0.0f);
    }
    case 12: {
        const char* var = d->variable.raw() != 0 ? d->variable->c_str() : nullptr;
        const char* dollar = var != nullptr ? std::strchr(var, '$') : nullptr;
        if (d->text.raw() == 0) {
            Replace(d->text, ZifString::create(dollar != nullptr ? dollar : InitialText(ch)));
        } else if (var != nullptr && dollar == nullptr) {
            ZifValue* v = ReadBoundVariable(h->getParent(), var);
            if (v->getIsDefined()) {
                ZifHold(v);
                const char* vt = v->toString(buffer, sizeof buffer);
                // lastVariableText is left alone here on purpose of order: ensureStringAllocated
                // must still see the variable as changed, or the host string would keep showing
                // the old text.
                if (d->lastVariableText.raw() == 0 || !SameText(d->lastVariableText, vt))
                    Replace(d->text, ZifString::create(vt));
                ZifRelease(v);
            }
        } else if (dollar != nullptr && !SameText(d->text, dollar)) {
            Replace(d->text, ZifString::create(dollar));
        }
        return d->text.raw() != 0 ? static_cast<ZifValue*>(d->text.get()) : gpUndefinedValue;
    }
    default: return nullptr;
    }
}

}  // namespace

ZifValue* ZifCharacterInst::objectMemberLookup(ZifValue* instance, const char* name) {
    ZifCIH* h = AliveInstance(instance);
    if (h == nullptr || name == nullptr) return nullptr;
    // Text members are tried before clip members, so _width and _height of a text field answer its
    // box or measured text, while _x or _alpha fall through to the clip table.
    if (h->isTextField()) {
        const int code = ZifTextMemberCode(name);
        if (code != 0 && code != 6)
            if (ZifValue* v = TextMemberRead(h, code)) return v;
    }
    const int code = ZifSpriteMemberCode(name);
    switch (code) {
    case 1: return NewFloat(h->matrix.tx);
    case 2: return NewFloat(h->matrix.ty);
    // Without a record, the scales are taken from the matrix diagonal, as setupProceduralProperty
    // does for an unrotated matrix, so that a plain read need not allocate.
    case 3: return NewFloat(h->procedural.raw() != 0 ? h->procedural.get()[2] : 100.0f * h->matrix.a);
    case 4: return NewFloat(h->procedural.raw() != 0 ? h->procedural.get()[3] : 100.0f * h->matrix.d);
    // Frames count from 1 here, as gotoAndPlay and gotoAndStop take them.
    case 5: return NewFloat(h->isSpriteLike() ? static_cast<float>(h->sprite()->currentFrame + 1) : 0.0f);
    case 6:
    case 13: {
        // Total and loaded frames answer the same count, so a script waiting for the two to match
        // goes on at once. An instance without a timeline gives 0.
        uint8_t* movie = h->movie();
        return NewFloat(movie != nullptr ? static_cast<float>(ZifLinked::FrameCount(movie)) : 0.0f);
    }
    case 7: return NewFloat(h->procedural.raw() != 0 ? h->procedural.get()[7] : 100.0f * h->cxform.mulA);
    case 16: return NewInteger(0);
    case 8: return NewFloat(h->procedural.raw() != 0 ? h->procedural.get()[11] : 1.0f);
    case 9:
    case 10: {
        ZifRect r;
        h->getBoundingRect(r);
        // An instance with nothing to measure has an extent of -2e9 from the inside-out box, which
        // is reported as 0.
        const float extent = code == 9 ? r.right - r.left : r.bottom - r.top;
        return NewFloat(extent > 0.0f ? extent : 0.0f);
    }
    case 11:
        // Rotation cannot be read off a single matrix cell, so this read creates the record if
        // needed.
        h->setupProceduralProperty();
        return NewFloat(h->procedural.raw() != 0 ? h->procedural.get()[6] : 0.0f);
    case 12: {
        char buffer[256];
        ZifActionInterpreter::getName(h, buffer, sizeof buffer);
        return NewString(buffer);
    }
    case 14: return h->name.get();
    case 24: return gpCBsetInterval;
    case 25: return gpCBclearInterval;
    case 26: return gpCBisNaN;
    case 27: return gpCBunescape;
    case 28: return gpCBescape;
    // Names that have a code but no method slot, such as "onLoad" or "_quality", answer null just
    // like unknown names.
    default: {
        const int slot = MethodSlot(code);
        return slot >= 0 ? CachedMethod(slot) : nullptr;
    }
    }
}

// ---- Writing members -------------------------------------------------------------------------------------

namespace {

// 1: taken; 0: not a text member here (the clip members are tried next).
int TextMemberWrite(ZifCIH* h, int code, ZifValue* value) {
    ZifTextFieldInst* d = h->textField();
    auto* ch = static_cast<uint8_t*>(d->character.get());
    char buffer[256];
    switch (code) {
    case 1: {
        const char* t = value->toString(buffer, sizeof buffer);
        // "true" stands for left and "false" for none. Another text leaves the mode unchanged but
        // still counts as taken.
        if (!std::strcmp(t, "left") || !std::strcmp(t, "true")) d->autoSize = 0;
        else if (!std::strcmp(t, "center")) d->autoSize = 2;
        else if (!std::strcmp(t, "right")) d->autoSize = 1;
        else if (!std::strcmp(t, "false") || !std::strcmp(t, "none")) d->autoSize = 3;
        break;
    }
    case 2: d->background = IntegerOf(value); break;
    case 4: d->border = IntegerOf(value); break;
    // Forces full alpha, as scripts give colours without one: 0xFF8000 is stored as 0xFFFF8000.
    case 3: d->backgroundColour = static_cast<uint32_t>(IntegerOf(value)) | 0xFF000000u; break;
    case 5: d->borderColour = static_cast<uint32_t>(IntegerOf(value)) | 0xFF000000u; break;
    case 13: d->textColour = static_cast<uint32_t>(IntegerOf(value)) | 0xFF000000u; break;
    // multiline and wordWrap are stored in the character record, not in the instance, so the
    // change reaches every field that shares this character.
    case 10: StoreBig<uint32_t>(ch + 44, static_cast<uint32_t>(IntegerOf(value))); break;
    case 18: StoreBig<uint32_t>(ch + 48, static_cast<uint32_t>(IntegerOf(value))); break;
    case 11: {
        int32_t v = IntegerOf(value);
        if (v == d->scroll) return 1;
        // The upper limit is applied first, so that a maxScroll of 0 ends at 0 and not at -1. With
        // maxScroll 5, writing 9 gives 4.
        if (v > d->maxScroll - 1) v = d->maxScroll - 1;
        if (v < 0) v = 0;
        d->scroll = v;
        break;
    }
    case 12: {
        Replace(d->text, ZifString::create(value->toString(buffer, sizeof buffer)));
        const char* var = d->variable.raw() != 0 ? d->variable->c_str() : nullptr;
        if (var != nullptr) {
            // Notes the variable's present value as already seen. Without this,
            // ensureStringAllocated would take it for a change and overwrite the text just
            // written.
            ZifValue* v = ReadBoundVariable(h->getParent(), var);
            if (v->getIsDefined()) {
                ZifHold(v);
                Replace(d->lastVariableText, ZifString::create(v->toString(buffer, sizeof buffer)));
                ZifRelease(v);
            }
        }
        // Replaces the host string at once if the text differs, so this case returns without
        // dropping the handle itself.
        h->ensureStringAllocated(h->getParent());
        return 1;
    }
    case 17: {
        Replace(d->variable, ZifString::create(value->toString(buffer, sizeof buffer)));
        // A variable that does not exist yet is created as undefined on the nearest sprite-like
        // ancestor. Dropping the handle below then makes the next allocation choose its text anew.
        ZifCIH* at = SpriteAncestor(h->getParent());
        if (d->variable.raw() != 0 && at != nullptr &&
            !ZifActionInterpreter::getVariable(at, nullptr, d->variable->c_str(), true, true)->getIsDefined())
            ZifActionInterpreter::setVariable(at, nullptr, d->variable->c_str(), gpUndefinedValue, true, true);
        break;
    }
    case 20: d->boxRight = NumberOf(value); break;
    case 19: d->boxBottom = NumberOf(value); break;
    // Accepted without effect; returning here also keeps the host string, which would otherwise be
    // rebuilt for nothing.
    case 6:
    case 8:
    case 16: return 1;
    default: return 0;
    }
    // The host string was made with the old settings. Releasing it makes the next
    // ensureStringAllocated build one from the new ones, even though the text has not changed.
    ReleaseHandle(d);
    return 1;
}

}  // namespace

bool ZifCharacterInst::objectMemberSet(ZifValue* instance, const char* name, ZifValue* value) {
    ZifCIH* h = AliveInstance(instance);
    if (h == nullptr || name == nullptr) return false;
    value = ZifOrUndefined(value);
    if (h->isTextField()) {
        const int code = ZifTextMemberCode(name);
        // length, maxscroll, textHeight and textWidth are read-only: they skip the text write,
        // match no clip property below and end in false.
        if (code != 0 && code != 7 && code != 9 && code != 14 && code != 15 && TextMemberWrite(h, code, value) != 0)
            return true;
    }
    if (!h->isSpriteLike() && !h->isTextField()) return false;
    static const struct {
        const char* name;
        int property;
    } kScripted[] = {{"_x", 0}, {"_y", 1}, {"_rotation", 6}, {"_alpha", 7}, {"_xscale", 2}, {"_yscale", 3}};
    // Unlike reads, which need the exact name, these writes ignore case, so "_X" can be assigned.
    for (const auto& k : kScripted)
        if (Zif_stricmp(name, k.name) == 0) {
            // An undefined value is reported as taken but changes nothing, so a clip does not jump
            // to 0 when a script assigns a missing variable.
            if (value->getIsDefined()) h->setProceduralProperty(k.property, NumberOf(value), true);
            return true;
        }
    if (Zif_stricmp(name, "_visible") == 0) {
        h->setProceduralProperty(11, NumberOf(value), false);
        return true;
    }
    // Claims the assignment without storing it, so "this" keeps its meaning.
    if (Zif_stricmp(name, "this") == 0) return true;
    const bool width = Zif_stricmp(name, "_width") == 0;
    if (width || Zif_stricmp(name, "_height") == 0) {
        ZifRect r;
        h->getBoundingRect(r);
        const float current = width ? r.right - r.left : r.bottom - r.top;
        // The size is reached by scaling: a clip 50 wide with a = 1, set to 100, has a ratio of 2
        // and gets xscale 200.
        float ratio = current > 0.0f ? NumberOf(value) / current : 0.0f;
        // Keeps the scale from reaching 0, since later writes multiply the current scale and could
        // not bring it back. The negated test also catches a ratio that is not a number, and
        // negative sizes end here too.
        if (!(ratio >= 0.000001f)) ratio = 0.000001f;
        if (width) h->setProceduralProperty(2, 100.0f * h->matrix.a * ratio, true);
        else h->setProceduralProperty(3, 100.0f * h->matrix.d * ratio, true);
        return true;
    }
    return false;
}

// ---- Methods ---------------------------------------------------------------------------------------------

namespace {

ZifCIH* SpriteThis(ZifValue* thisObj) {
    ZifCIH* h = AliveInstance(thisObj);
    return h != nullptr && h->isSpriteLike() ? h : nullptr;
}

// The display list an instance lies in: its parent's (a sprite-like parent), else none.
ZifDisplayList* ParentList(ZifCIH* h) {
    ZifCIH* p = h->getParent();
    return p != nullptr && p->isSpriteLike() ? &p->sprite()->displayList : nullptr;
}

void Relink(ZifDisplayListState* state, ZifCIH* h, int32_t depth) {
    // Unlinking comes before the search; otherwise the search could return h itself as its own
    // predecessor. The list's sentinel head guarantees an entry to link after, while next is null
    // at the end of the list.
    state->remove(h);
    h->depth = depth;
    ZifCIH *previous = nullptr, *found = nullptr;
    state->findInst(depth, nullptr, &previous, &found);
    ZifCIH* next = previous->next;
    h->prev = previous;
    h->next = next;
    previous->next = h;
    if (next != nullptr) next->prev = h;
}

ZifValue* GoTo(ZifValue* thisObj, int32_t argCount, bool play) {
    ZifCIH* h = SpriteThis(thisObj);
    if (h == nullptr || argCount < 1) return gpUndefinedValue;
    ZifValue* a = Top(0);
    int32_t frame = 0;
    // A string is taken as a label even if it looks like a number. Labels store frames from 0, so
    // 1 is added to match numeric arguments: a label on frame 4 becomes 5 and jumps to 4, as
    // gotoAndPlay(5) does. An unknown label gives 0 and nothing happens.
    if (Is(a, kZifTypeString)) {
        uint8_t* movie = h->movie();
        auto* labels = movie != nullptr ? reinterpret_cast<ZifNativeHash*>(Ptr(movie + 8)) : nullptr;
        ZifValue* found = labels != nullptr ? labels->lookup(static_cast<ZifString*>(a)->c_str()) : nullptr;
        frame = found != nullptr ? AddDepth(found->toInteger(), 1) : 0;
    } else {
        frame = IntegerOf(a);
    }
    if (frame - 1 >= 0) {
        // The jump may remove the clip, so it is held until the playing flag has been set, and
        // checked again for still being a live sprite before its data is touched.
        ZifHold(h);
        h->jumpToFrame(frame - 1);
        if (h->isSpriteLike()) {
            if (play) h->sprite()->flags |= kZifSpritePlaying;
            else h->sprite()->flags &= ~kZifSpritePlaying;
        }
        ZifRelease(h);
    }
    return gpUndefinedValue;
}

}  // namespace

ZifValue* ZifCharacterInst::sMethod_stop(ZifValue* thisObj, int32_t) {
    if (ZifCIH* h = SpriteThis(thisObj)) h->sprite()->flags &= ~kZifSpritePlaying;
    return gpUndefinedValue;
}

ZifValue* ZifCharacterInst::sMethod_gotoAndPlay(ZifValue* thisObj, int32_t argCount) {
    return GoTo(thisObj, argCount, true);
}

ZifValue* ZifCharacterInst::sMethod_gotoAndStop(ZifValue* thisObj, int32_t argCount) {
    return GoTo(thisObj, argCount, false);
}

ZifValue* ZifCharacterInst::sMethod_getDepth(ZifValue* thisObj, int32_t) {
    ZifCIH* h = AliveInstance(thisObj);
    // The depth is answered as stored, without taking off the kZifDynamicDepth that
    // duplicateMovieClip adds.
    return h != nullptr ? NewInteger(h->depth) : gpUndefinedValue;
}

ZifValue* ZifCharacterInst::sMethod_swapDepths(ZifValue* thisObj, int32_t argCount) {
    ZifCIH* h = AliveInstance(thisObj);
    if (h == nullptr || argCount != 1) return gpUndefinedValue;
    ZifDisplayList* list = ParentList(h);
    if (list == nullptr || list->state == nullptr) return gpUndefinedValue;
    ZifDisplayListState* state = list->state;
    ZifValue* a = Top(0);
    ZifCIH* target = nullptr;
    bool integer = false;
    int32_t depth = 0;
    if (ZifCIH* other = AliveInstance(a)) {
        target = other;
    } else if (Is(a, kZifTypeInteger) || Is(a, kZifTypeFloat)) {
        integer = true;
        depth = IntegerOf(a);
        ZifCIH *previous = nullptr, *found = nullptr;
        state->findInst(depth, nullptr, &previous, &found);
        // A dead entry at the wanted depth counts as free, so h moves there alone.
        target = found != nullptr && found->getIsDefined() ? found : nullptr;
    } else if (Is(a, kZifTypeString)) {
        // The text and depth 0 go to the list's lookup, whose name pass matches only dead entries.
        ZifCIH *previous = nullptr, *found = nullptr;
        state->findInst(0, static_cast<ZifString*>(a)->c_str(), &previous, &found);
        target = found != nullptr && found->getIsDefined() ? found : nullptr;
    } else {
        return gpUndefinedValue;
    }
    if (target == h) return gpUndefinedValue;
    if (target != nullptr) {
        // Both instances are relinked into the same list, so a target under another parent is
        // refused.
        if (target->getParent() != h->getParent()) return gpUndefinedValue;
        const int32_t mine = h->depth, theirs = target->depth;
        // Both depths were read beforehand because Relink overwrites them. The two share a depth
        // briefly until the second call moves the target.
        Relink(state, h, theirs);
        Relink(state, target, mine);
    } else if (integer) {
        // No live instance has this depth, so nothing is exchanged. A name without a match, by
        // contrast, leaves the order as it is.
        Relink(state, h, depth);
    }
    return gpUndefinedValue;
}

ZifValue* ZifCharacterInst::sMethod_removeMovieClip(ZifValue* thisObj, int32_t) {
    ZifValue* object = nullptr;
    // The receiver is resolved to an object first, so it need not be an instance itself. An
    // instance without a sprite-like parent lies in no list and is left in place.
    ZifActionInterpreter::valueToObject(thisObj, nullptr, thisObj, &object);
    ZifCIH* h = AliveInstance(object);
    if (h == nullptr) return gpUndefinedValue;
    if (ZifDisplayList* list = ParentList(h)) ZifDisplayListOps::removeClonedObject(*list, h);
    return gpUndefinedValue;
}

ZifValue* ZifCharacterInst::sMethod_duplicateMovieClip(ZifValue* thisObj, int32_t argCount) {
    ZifCIH* h = AliveInstance(thisObj);
    if (h == nullptr) return gpUndefinedValue;
    ZifValue* name = argCount >= 1 ? Top(0) : gpUndefinedValue;
    // A missing depth counts as 0, and the script's number is moved into the dynamic range: 3
    // becomes 16387.
    const int32_t depth = AddDepth(argCount >= 2 ? IntegerOf(Top(1)) : 0, kZifDynamicDepth);
    ZifValue* init = argCount >= 3 ? Top(2) : nullptr;
    ZifActionInterpreter::_doCloneSprite(h, nullptr, h, name, depth, init);
    return gpUndefinedValue;
}

ZifValue* ZifCharacterInst::sMethod_unloadMovie(ZifValue* thisObj, int32_t) {
    ZifCIH* h = AliveInstance(thisObj);
    if (h == nullptr) return gpUndefinedValue;
    if (ZifDisplayList* list = ParentList(h)) ZifDisplayListOps::removeObject(*list, h);
    return gpUndefinedValue;
}

ZifValue* ZifCharacterInst::sMethod_loadMovie(ZifValue* thisObj, int32_t argCount) {
    ZifCIH* h = AliveInstance(thisObj);
    if (h == nullptr || argCount < 1 || gpLinker == nullptr) return gpUndefinedValue;
    char buffer[256];
    char url[256];
    // Copied because the extension is cut off in place below, and the text may belong to the
    // script value. Anything beyond 255 characters is dropped.
    std::snprintf(url, sizeof url, "%s", Top(0)->toString(buffer, sizeof buffer));
    const size_t n = std::strlen(url);
    // Only names ending in ".swf", in any case, are accepted, and the linker gets them without it:
    // "ui/menu.swf" is passed as "ui/menu". An empty name is let through as it is.
    if (n != 0 && (n < 4 || Zif_stricmp(url + n - 4, ".swf") != 0)) return gpUndefinedValue;
    if (n > 3) url[n - 4] = 0;
    char path[256];
    // The linker is given the clip's path as text rather than the instance itself.
    ZifActionInterpreter::getName(h, path, sizeof path);
    gpLinker->Load(url, path);
    return gpUndefinedValue;
}
