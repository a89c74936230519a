#include "uiruntime/ZifMovieCheck.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "uiruntime/ZifActionLayout.h"
#include "uiruntime/ZifMovieData.h"

namespace {

class Checker {
public:
    Checker(const char* name, const uint8_t* data, uint32_t size, const uint8_t* cons, uint32_t consSize)
        : name_(name), data_(data), size_(size), cons_(cons), consSize_(consSize), claimed_(size / 4 + 1, 0) {}

    bool Run();

private:
    // Writes the refusal once; always false.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[200];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        Diag_Printf("LoadZFX: movie \"%s\" refused: %s", name_, text);
        return false;
    }
    uint32_t Word(uint32_t offset) const { return LoadBig<uint32_t>(data_ + offset); }
    // bytes at a 4-aligned offset, inside the movie data, not at offset 0.
    bool Inside(uint32_t offset, uint64_t bytes) const {
        return offset != 0 && (offset & 3) == 0 && uint64_t{offset} + bytes <= size_;
    }
    // A terminated string inside the movie data; its span is kept for the check that no record linking
    // rewrites lies under it (a rewritten word could take its terminator away).
    bool StringAt(uint32_t offset) {
        if (offset == 0 || offset >= size_) return false;
        for (uint32_t i = offset; i < size_; ++i)
            if (data_[i] == 0) {
                strings_.emplace_back(offset, i);
                return true;
            }
        return false;
    }
    // Marks the words of a record as its own; false when one was reached before. `rewritten` says whether
    // linking writes them (a record's words, an instruction's operands) or only reads them (the opcode
    // word of an instruction up to its operands).
    bool Claim(uint32_t offset, uint64_t bytes, bool rewritten = true) {
        for (uint64_t w = offset / 4; w < (offset + bytes + 3) / 4; ++w) {
            if (claimed_[w] != 0) return false;
            claimed_[w] = rewritten ? kRewritten : kReadOnly;
        }
        return true;
    }
    static constexpr uint8_t kRewritten = 1, kReadOnly = 2;
    bool CheckConstants();
    bool CheckConstItem(uint32_t index);
    bool CheckCharacter(uint32_t index, uint32_t offset);
    bool CheckMovie(const char* what, uint32_t index, uint32_t movieOffset);
    bool CheckItem(uint32_t index, uint32_t frame, uint32_t offset);
    bool CheckStream(const char* what, uint32_t offset);

    const char* name_;
    const uint8_t* data_;
    uint32_t size_;
    const uint8_t* cons_;
    uint32_t consSize_;
    std::vector<uint8_t> claimed_;
    std::vector<std::pair<uint32_t, uint32_t>> strings_;  // first byte, terminator
    // Every opcode byte a stream walk reads, the terminators among them. Linking walks the streams one
    // after another, rebasing operands as it goes, so an opcode under a word another stream's operands or
    // a record rewrites would read differently then than it did here.
    std::vector<uint32_t> opcodes_;
    uint32_t table_ = 0;      // offset of the constant item table in the constant file
    uint32_t itemCount_ = 0;  // the items that fit between the table's start and the file's end
    uint32_t counter_ = 0;  // running number of the Push and ConstantPool entries
    uint32_t characterCount_ = 0;
    uint32_t characters_ = 0;
};

// The header and where the item table starts. The table has no stored length and need not end the file
// (strings may follow it): the runtime reads only the items the action streams name, so those are checked
// where a stream names them (CheckConstItem), and the table may run at most to the file's end.
bool Checker::CheckConstants() {
    if (consSize_ < sizeof(ZifConstFile)) return Fail("constant file of %u bytes is shorter than its header", consSize_);
    const auto* head = reinterpret_cast<const ZifConstFile*>(cons_);
    const uint32_t table = head->itemTable;
    if ((table & 3) != 0 || table < sizeof(ZifConstFile) || table > consSize_)
        return Fail("constant item table at %u lies outside the constant file", table);
    table_ = table;
    itemCount_ = (consSize_ - table) / 8;
    return true;
}

bool Checker::CheckConstItem(uint32_t i) {
    const uint32_t type = LoadBig<uint32_t>(cons_ + table_ + 8 * i);
    const uint32_t value = LoadBig<uint32_t>(cons_ + table_ + 8 * i + 4);
    if (type == kZifConstString) {
        bool terminated = false;
        for (uint32_t k = value; k < consSize_ && !terminated; ++k) terminated = cons_[k] == 0;
        if (!terminated) return Fail("constant item %u: string at %u is not terminated inside the file", i, value);
    } else if (type == kZifConstRegister) {
        if (value > 3) return Fail("constant item %u: register %u (0 to 3)", i, value);
    } else if (type < kZifConstUndefined || type > kZifConstLookup) {
        return Fail("constant item %u has type %u", i, type);
    }
    return true;
}

bool Checker::Run() {
    if (!CheckConstants()) return false;
    const uint32_t root = reinterpret_cast<const ZifConstFile*>(cons_)->rootRecord;
    if (!Inside(root, sizeof(ZifCharMovie))) return Fail("root record at %u lies outside the movie data", root);
    if (Word(root) != kZifCharMovie) return Fail("root record at %u has type %u, not 9", root, Word(root));
    const auto* anim = reinterpret_cast<const ZifCharacterAnimation*>(data_ + root + 8);
    characterCount_ = anim->characterCount;
    characters_ = anim->characters;
    if (characterCount_ == 0 || !Inside(characters_, uint64_t{characterCount_} * 4))
        return Fail("character table of %u entries at %u lies outside the movie data", characterCount_, characters_);
    if (Word(characters_) != root) return Fail("character 0 is not the root record");
    if (!Claim(characters_, uint64_t{characterCount_} * 4)) return Fail("character table is shared");
    for (uint32_t i = 0; i < characterCount_; ++i) {
        const uint32_t c = Word(characters_ + 4 * i);
        if (c != 0 && !CheckCharacter(i, c)) return false;
    }
    const uint32_t importCount = anim->importCount, imports = anim->imports;
    if (importCount != 0) {
        if (!Inside(imports, uint64_t{importCount} * sizeof(ZifImport)) ||
            !Claim(imports, uint64_t{importCount} * sizeof(ZifImport)))
            return Fail("import table of %u entries at %u lies outside the movie data or is shared", importCount,
                        imports);
        for (uint32_t i = 0; i < importCount; ++i) {
            const auto* im = reinterpret_cast<const ZifImport*>(data_ + imports + sizeof(ZifImport) * i);
            const int32_t ch = im->character;
            if (!StringAt(im->fileName) || !StringAt(im->symbol))
                return Fail("import %u: file or symbol name is not a terminated string", i);
            if (ch < 0 || static_cast<uint32_t>(ch) >= characterCount_)
                return Fail("import %u fills character %d of %u", i, ch, characterCount_);
            if (Word(characters_ + 4 * static_cast<uint32_t>(ch)) != 0)
                return Fail("import %u fills character %d, which the movie defines itself", i, ch);
            if (im->file != 0u) return Fail("import %u: file word is %u, not 0", i, static_cast<uint32_t>(im->file));
        }
    }
    const uint32_t exportCount = anim->exportCount, exports = anim->exports;
    if (exportCount != 0) {
        if (!Inside(exports, uint64_t{exportCount} * sizeof(ZifExport)) ||
            !Claim(exports, uint64_t{exportCount} * sizeof(ZifExport)))
            return Fail("export table of %u entries at %u lies outside the movie data or is shared", exportCount,
                        exports);
        for (uint32_t i = 0; i < exportCount; ++i) {
            const auto* ex = reinterpret_cast<const ZifExport*>(data_ + exports + sizeof(ZifExport) * i);
            const int32_t ch = ex->character;
            if (!StringAt(ex->name)) return Fail("export %u: name is not a terminated string", i);
            if (ch < 0 || static_cast<uint32_t>(ch) >= characterCount_)
                return Fail("export %u names character %d of %u", i, ch, characterCount_);
        }
    }
    for (const auto& [first, terminator] : strings_)
        for (uint32_t w = first / 4; w <= terminator / 4; ++w)
            if (claimed_[w] != 0) return Fail("string at %u lies over a record that linking rewrites", first);
    for (const uint32_t op : opcodes_)
        if (claimed_[op / 4] == kRewritten) return Fail("opcode at %u lies under a word that linking rewrites", op);
    return true;
}

bool Checker::CheckCharacter(uint32_t index, uint32_t offset) {
    if (!Inside(offset, sizeof(ZifCharacter))) return Fail("character %u at %u lies outside the movie data", index, offset);
    const uint32_t type = Word(offset);
    uint32_t bytes = sizeof(ZifCharacter);
    switch (type) {
        case kZifCharShape: bytes = sizeof(ZifCharShape); break;
        case kZifCharText: bytes = sizeof(ZifCharText); break;
        case kZifCharFont: bytes = sizeof(ZifCharFont); break;
        case kZifCharSprite: bytes = sizeof(ZifCharSprite); break;
        case kZifCharImage: bytes = sizeof(ZifCharImage); break;
        case kZifCharMovie: bytes = sizeof(ZifCharMovie); break;
        default: break;
    }
    if (!Inside(offset, bytes)) return Fail("character %u (type %u) at %u is cut short", index, type, offset);
    if (!Claim(offset, bytes)) return Fail("character %u at %u is shared with another record", index, offset);
    if (type == kZifCharText) {
        const auto* t = reinterpret_cast<const ZifCharText*>(data_ + offset);
        const int32_t font = t->font;
        if (font < -1 || font >= static_cast<int32_t>(characterCount_))
            return Fail("text character %u names font %d of %u", index, font, characterCount_);
        if ((t->text != 0u && !StringAt(t->text)) || (t->variableName != 0u && !StringAt(t->variableName)))
            return Fail("text character %u: text or variable name is not a terminated string", index);
    } else if (type == kZifCharFont) {
        const auto* f = reinterpret_cast<const ZifCharFont*>(data_ + offset);
        if (f->name != 0u && !StringAt(f->name)) return Fail("font character %u: name is not a terminated string", index);
        const uint32_t n = f->glyphCount, glyphs = f->glyphs;
        if (n != 0) {
            if (!Inside(glyphs, uint64_t{n} * 4) || !Claim(glyphs, uint64_t{n} * 4))
                return Fail("font character %u: glyph array of %u at %u lies outside the movie data or is shared",
                            index, n, glyphs);
            for (uint32_t g = 0; g < n; ++g) {
                const uint32_t ch = Word(glyphs + 4 * g);
                if (ch >= characterCount_ || Word(characters_ + 4 * ch) == 0)
                    return Fail("font character %u: glyph %u names character %d, which does not exist", index, g,
                                static_cast<int32_t>(ch));
            }
        }
    } else if (type == kZifCharSprite || type == kZifCharMovie) {
        return CheckMovie(type == kZifCharSprite ? "sprite" : "movie", index, offset + 8);
    }
    return true;
}

bool Checker::CheckMovie(const char* what, uint32_t index, uint32_t movieOffset) {
    const auto* movie = reinterpret_cast<const ZifMovie*>(data_ + movieOffset);
    const uint32_t n = movie->frameCount, frames = movie->frames;
    if (n == 0) return true;
    if (!Inside(frames, uint64_t{n} * sizeof(ZifFrame)) || !Claim(frames, uint64_t{n} * sizeof(ZifFrame)))
        return Fail("%s character %u: %u frames at %u lie outside the movie data or are shared", what, index, n, frames);
    for (uint32_t j = 0; j < n; ++j) {
        const auto* frame = reinterpret_cast<const ZifFrame*>(data_ + frames + sizeof(ZifFrame) * j);
        const uint32_t count = frame->itemCount, items = frame->items;
        if (count == 0) continue;
        if (!Inside(items, uint64_t{count} * 4) || !Claim(items, uint64_t{count} * 4))
            return Fail("%s character %u frame %u: %u items at %u lie outside the movie data or are shared", what,
                        index, j, count, items);
        for (uint32_t k = 0; k < count; ++k)
            if (!CheckItem(index, j, Word(items + 4 * k))) return false;
    }
    return true;
}

bool Checker::CheckItem(uint32_t index, uint32_t frame, uint32_t offset) {
    if (!Inside(offset, 4)) return Fail("character %u frame %u: item at %u lies outside the movie data", index, frame, offset);
    const uint32_t kind = Word(offset);
    uint32_t bytes = 4;
    switch (kind) {
        case kZifItemAction:
        case kZifItemLabel:
        case kZifItemRemove:
        case kZifItemBackground: bytes = 8; break;
        case kZifItemPlace: bytes = sizeof(ZifItemPlace); break;
        case kZifItemInitAction: bytes = sizeof(ZifItemInitAction); break;
        default: break;
    }
    if (!Inside(offset, bytes) || !Claim(offset, bytes))
        return Fail("character %u frame %u: item of kind %u at %u is cut short or shared", index, frame, kind, offset);
    char what[64];
    std::snprintf(what, sizeof what, "character %u frame %u", index, frame);
    switch (kind) {
        case kZifItemAction: return CheckStream(what, Word(offset + 4));
        case kZifItemInitAction: return CheckStream(what, Word(offset + 8));
        case kZifItemLabel:
            if (!StringAt(Word(offset + 4))) return Fail("%s: label is not a terminated string", what);
            return true;
        case kZifItemPlace: {
            const auto* p = reinterpret_cast<const ZifItemPlace*>(data_ + offset);
            const uint32_t flags = p->place.flags;
            const int32_t ch = p->place.character;
            if ((flags & kZifPlaceHasCharacter) != 0 && (ch < 0 || static_cast<uint32_t>(ch) >= characterCount_))
                return Fail("%s: placement of character %d of %u", what, ch, characterCount_);
            if (p->place.name != 0u && !StringAt(p->place.name))
                return Fail("%s: placement name is not a terminated string", what);
            const uint32_t set = p->place.clipActions;
            if (set == 0) return true;
            if (!Inside(set, sizeof(ZifEventActionSet)) || !Claim(set, sizeof(ZifEventActionSet)))
                return Fail("%s: clip actions at %u lie outside the movie data or are shared", what, set);
            const uint32_t count = Word(set), entries = Word(set + 4);
            if (count == 0) return true;
            if (!Inside(entries, uint64_t{count} * sizeof(ZifEventAction)) ||
                !Claim(entries, uint64_t{count} * sizeof(ZifEventAction)))
                return Fail("%s: %u clip-action entries at %u lie outside the movie data or are shared", what, count,
                            entries);
            for (uint32_t e = 0; e < count; ++e)
                if (!CheckStream(what, Word(entries + sizeof(ZifEventAction) * e + 8))) return false;
            return true;
        }
        default: return true;
    }
}

bool Checker::CheckStream(const char* what, uint32_t start) {
    if (!Inside(start, 1)) return Fail("%s: action stream at %u lies outside the movie data", what, start);
    // Scope 0 is the stream; each function body opens a scope that ends at its last byte.
    struct Scope {
        uint32_t end;
        uint32_t id;
    };
    struct Branch {
        uint32_t from;
        uint32_t target;
        uint32_t scope;
    };
    std::vector<Scope> open{{size_, 0}};
    std::vector<uint32_t> scopeEnds{size_};
    std::vector<std::pair<uint32_t, uint32_t>> starts;  // instruction offset, scope
    std::vector<Branch> branches;
    uint32_t pos = start;
    for (;;) {
        if (pos >= size_) return Fail("%s: action stream at %u runs past the movie data", what, start);
        const uint8_t op = data_[pos];
        const uint32_t scope = open.back().id;
        starts.emplace_back(pos, scope);
        opcodes_.push_back(pos);
        if (op == 0) {
            if (open.size() > 1)
                return Fail("%s: action stream at %u ends inside a function body", what, start);
            break;
        }
        const ZifOperandLayout layout = op >= 0x80 ? ZifOperandLayoutOf(op) : ZifOperandLayout{kZifOperandNone, 0};
        uint32_t next = pos + 1;
        if (layout.form != kZifOperandNone) {
            const uint32_t operands = ZifOperandStart(pos);
            const uint64_t end = uint64_t{operands} + 4u * layout.words;
            if (end > open.back().end || end > size_)
                return Fail("%s: operands of opcode 0x%02X at %u lie outside the stream", what, op, pos);
            next = static_cast<uint32_t>(end);
            switch (layout.form) {
                case kZifOperandStrings:
                    for (uint32_t w = 0; w < layout.words; ++w) {
                        const uint32_t s = Word(operands + 4 * w);
                        if (s != 0 && !StringAt(s))
                            return Fail("%s: string operand of opcode 0x%02X at %u is not terminated", what, op, pos);
                    }
                    break;
                case kZifOperandOffset:
                    if (Word(operands) >= size_)
                        return Fail("%s: operand of opcode 0x%02X at %u lies outside the movie data", what, op, pos);
                    break;
                case kZifOperandRegister:
                    if (Word(operands) > 3) return Fail("%s: register %u at %u (0 to 3)", what, Word(operands), pos);
                    break;
                case kZifOperandEntries: {
                    const uint32_t count = Word(operands), array = Word(operands + 4);
                    if (count == 0) break;
                    if (!Inside(array, uint64_t{count} * 4) || !Claim(array, uint64_t{count} * 4))
                        return Fail("%s: %u entries of opcode 0x%02X at %u lie outside the movie data or are shared",
                                    what, count, op, pos);
                    for (uint32_t e = 0; e < count; ++e) {
                        const uint32_t item = Word(array + 4 * e);
                        if (item != counter_ || item >= itemCount_)
                            return Fail("%s: entry %u of opcode 0x%02X at %u is item %u, expected %u of %u items", what,
                                        e, op, pos, item, counter_, itemCount_);
                        if (!CheckConstItem(item)) return false;
                        ++counter_;
                    }
                    break;
                }
                case kZifOperandBranch: {
                    const int32_t delta = static_cast<int32_t>(Word(operands));
                    const int64_t target = int64_t{next} + delta;
                    if (target < 0 || target >= size_)
                        return Fail("%s: branch at %u leaves the movie data", what, pos);
                    branches.push_back({pos, static_cast<uint32_t>(target), scope});
                    break;
                }
                case kZifOperandFunction: {
                    const auto* f = reinterpret_cast<const ZifAction_DefineFunction*>(data_ + operands);
                    if (f->name != 0u && !StringAt(f->name))
                        return Fail("%s: function name at %u is not a terminated string", what, pos);
                    const uint32_t n = f->paramCount, params = f->params;
                    if (n != 0) {
                        if (!Inside(params, uint64_t{n} * 4) || !Claim(params, uint64_t{n} * 4))
                            return Fail("%s: %u parameter names at %u lie outside the movie data or are shared", what,
                                        n, params);
                        for (uint32_t k = 0; k < n; ++k) {
                            const uint32_t s = Word(params + 4 * k);
                            if (s != 0 && !StringAt(s))
                                return Fail("%s: parameter name %u at %u is not terminated", what, k, pos);
                        }
                    }
                    const uint64_t bodyEnd = uint64_t{next} + f->bodyLength;
                    if (bodyEnd > open.back().end || bodyEnd > size_)
                        return Fail("%s: function body at %u runs past its stream", what, pos);
                    const uint32_t id = static_cast<uint32_t>(scopeEnds.size());
                    scopeEnds.push_back(static_cast<uint32_t>(bodyEnd));
                    if (bodyEnd > next) open.push_back({static_cast<uint32_t>(bodyEnd), id});
                    break;
                }
                default: break;
            }
            if (!Claim(pos & ~3u, operands - (pos & ~3u), false) || !Claim(operands, uint64_t{next} - operands))
                return Fail("%s: instruction at %u is shared with another record", what, pos);
        }
        pos = next;
        while (open.size() > 1 && pos >= open.back().end) {
            if (pos > open.back().end) return Fail("%s: instruction at %u straddles a function body's end", what, pos);
            open.pop_back();
        }
    }
    for (const auto& b : branches) {
        bool ok = b.scope != 0 && b.target == scopeEnds[b.scope];
        for (size_t i = 0; !ok && i < starts.size(); ++i) ok = starts[i].first == b.target && starts[i].second == b.scope;
        if (!ok) return Fail("%s: branch at %u lands on %u, not an instruction of its own code", what, b.from, b.target);
    }
    return true;
}

}  // namespace

bool ZifCheckMovie(const char* movieName, const uint8_t* movieData, uint32_t movieSize, const uint8_t* constFile,
                   uint32_t constSize) {
    if (movieData == nullptr || constFile == nullptr) {
        Diag_Printf("LoadZFX: movie \"%s\" refused: no movie data or constant file", movieName);
        return false;
    }
    Checker checker(movieName, movieData, movieSize, constFile, constSize);
    return checker.Run();
}
