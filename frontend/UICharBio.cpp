/*
 * Finds a golfer's record in the loaded biography chunk and turns it into the variables the movie
 * shows. Show calls Fill, which ends the record's texts in buffers of the screen, takes over the
 * numbers and works out the metric height and weight; the screen opens only if Fill found a
 * record. The variable table is one global array: the constructor binds it to the members of the
 * global screen object and Init hands it to the base class. OnShow then tells the movie which
 * units to use.
 */
#include "frontend/UICharBio.h"

#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

ValueType gFlashAccessibleVariables_UICharBio[13];

namespace {
constexpr int32_t kTriangle = 16;
}  // namespace

// ---- the records -----------------------------------------------------------------------------------------

const CharBioRecord* CharBio_Find(Golfer_t golfer) {
    if (characterBio == nullptr) {
        Diag_Printf("biography: no biography chunk is loaded; golfer %d has no record", golfer);
        return nullptr;
    }
    // The division drops an incomplete record at the end: a chunk of 400 bytes gives 2 records,
    // and its last 40 bytes are not read.
    const uint32_t count = characterBioSize / sizeof(CharBioRecord);
    const auto* records = reinterpret_cast<const CharBioRecord*>(characterBio);
    for (uint32_t i = 0; i < count; ++i)
        if (static_cast<int32_t>(records[i].golfer) == golfer) return &records[i];
    Diag_Printf("biography: none of the %u records of the %u-byte chunk is golfer %d's", count, characterBioSize,
                golfer);
    return nullptr;
}

const char* CharBio_Field(const char* field, uint32_t size, char* out) {
    const void* end = std::memchr(field, 0, size);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : size;
    std::memcpy(out, field, length);
    out[length] = 0;
    return out;
}

const char* CharBio_Text(uint32_t offset) {
    if (characterBioStrings == nullptr) {
        Diag_Printf("biography: no biography texts are loaded; text at %u shown empty", offset);
        return "";
    }
    if (offset >= characterBioStringsSize) {
        Diag_Printf("biography: text offset %u is outside the %u bytes of texts; shown empty", offset,
                    characterBioStringsSize);
        return "";
    }
    const char* at = reinterpret_cast<const char*>(characterBioStrings) + offset;
    // The offset is below the size here, so the subtraction cannot wrap and the search stays
    // inside the chunk.
    if (std::memchr(at, 0, characterBioStringsSize - offset) == nullptr) {
        Diag_Printf("biography: the text at %u does not end inside the texts; shown empty", offset);
        return "";
    }
    return at;
}

void CharBio_FormatMetres(int32_t feet, int32_t inches, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return;
    // Summed in 64 bits so that large feet values cannot overflow. 6 feet 1 inch is 73 inches,
    // times 0.0254 is 1.8542, shown as "1.85".
    const int64_t totalInches = int64_t{feet} * 12 + inches;
    const float metres = static_cast<float>(totalInches) * 0.0254f;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(metres));
    // The precision cuts the text to what fits with its end, so an 8-byte buffer takes at most 7
    // characters.
    std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), text);
    Locale_FormatNumberSeparators(out, 1);
}

// 180 pounds give 81.8 and so 81 kilograms.
int32_t CharBio_Kilograms(int32_t pounds) { return F2I32(static_cast<float>(pounds) * 0.45454544f); }

// ---- the screen ------------------------------------------------------------------------------------------

UICharBio::UICharBio() {
    // The table holds addresses of members, so only the global object may fill it; another
    // instance would redirect the movie to itself.
    if (this != &gUICharBio) return;
    ValueType* t = gFlashAccessibleVariables_UICharBio;
    t[0] = ValueType{"nm", &mName, kZifVarTextPointer, {}, {}, 1};
    t[1] = ValueType{"nk", &mNickname, kZifVarTextPointer, {}, {}, 1};
    t[2] = ValueType{"ht0", &mHeightFeet, kZifVarInt32, {}, {}, 1};
    t[3] = ValueType{"ht1", &mHeightInches, kZifVarInt32, {}, {}, 1};
    t[4] = ValueType{"wt", &mWeight, kZifVarInt32, {}, {}, 1};
    t[5] = ValueType{"brth", &mBirthplace, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"brdy0", &mBirthday[0], kZifVarInt32, {}, {}, 1};
    t[7] = ValueType{"brdy1", &mBirthday[1], kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"brdy2", &mBirthday[2], kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"str", &mLine, kZifVarTextPointer, {}, {}, 1};
    t[10] = ValueType{"bio", &mBio, kZifVarTextPointer, {}, {}, 1};
    t[11] = ValueType{"htm", &mHeightMetres, kZifVarCharBuffer, {}, {}, 1};
    t[12] = ValueType{"wtm", &mWeightKilograms, kZifVarInt32, {}, {}, 1};
}

void UICharBio::Init() {
    if (this == &gUICharBio) {
        mStaticTable = gFlashAccessibleVariables_UICharBio;
        mStaticCount = 13;
    }
    ZifScreenSubscriber::Init();
}

void UICharBio::Show(Golfer_t golfer) {
    if (Fill(golfer)) ZifScreenSubscriber::Show();
}

bool UICharBio::Fill(Golfer_t golfer) {
    mGolfer = golfer;
    mIsFantasy = golfer >= 40 && golfer <= 60 ? 1 : 0;
    // Golfers 1 and 39 have no biography of their own.
    const Golfer_t shown = golfer == 1 || golfer == 39 ? 0 : golfer;
    const CharBioRecord* r = CharBio_Find(shown);
    // By now mGolfer and mIsFantasy are already the new golfer's, while the texts and numbers are
    // still those of the last successful Fill.
    if (r == nullptr) return false;
    mName = CharBio_Field(r->name, sizeof r->name, mNameText);
    mNickname = CharBio_Field(r->nickname, sizeof r->nickname, mNicknameText);
    mBirthplace = CharBio_Field(r->birthplace, sizeof r->birthplace, mBirthplaceText);
    mLine = CharBio_Field(r->line, sizeof r->line, mLineText);
    mHeightFeet = r->heightFeet;
    mHeightInches = r->heightInches;
    mWeight = r->weightPounds;
    for (int32_t i = 0; i < 3; ++i) mBirthday[i] = r->birthday[i];
    // Unlike the four texts above, this one is not copied: mBio points into the strings chunk and
    // holds only while that chunk stays loaded.
    mBio = CharBio_Text(r->bioOffset);
    char metres[8];
    CharBio_FormatMetres(mHeightFeet, mHeightInches, metres, sizeof metres);
    mHeightMetres.Set(metres);
    mWeightKilograms = CharBio_Kilograms(mWeight);
    return true;
}

void UICharBio::OnShow() {
    gFrontEndMovie->Call(gg.options.metric != 0 ? "SetMetric" : "NotMetric", "icbio");
    gFrontEndMovie->Call("SetButtonHelpb", "icbio");
}

int32_t UICharBio::HandleInput(int32_t button) {
    if (button == kTriangle) Hide();
    return 0;
}
