// "cbio": the biography of a roster golfer, shown over golfer selection: name, nickname, height, weight,
// birthday, birthplace, a further line and a biography text, with height and weight in imperial or
// metric units. The records come from the loaded biography chunk ('BIO '), the biography texts from the
// strings chunk ('BIOs').
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberVariable.h"

using Golfer_t = int32_t;

// One biography record as loaded (180 bytes, big-endian).
struct CharBioRecord {
    bes32 golfer;
    char name[32];
    char nickname[24];
    bes32 heightFeet;
    bes32 heightInches;
    bes32 weightPounds;
    bes32 birthday[3];
    char birthplace[52];
    char line[40];
    be32 bioOffset;  // byte offset of the biography text in the strings chunk
};
static_assert(sizeof(CharBioRecord) == 180);

// The first record of the loaded chunk whose golfer id is the golfer; the search stops at the chunk's
// end. Null (with a diagnostic) when there is none.
const CharBioRecord* CharBio_Find(Golfer_t golfer);
// A text field of a record, read within its bytes: copied into `out` (size + 1 bytes) and ended there,
// so a text that fills its whole field shows all of it. Returns `out`.
const char* CharBio_Field(const char* field, uint32_t size, char* out);
// The biography text at a byte offset of the strings chunk; "" (with a diagnostic) when there is no
// strings chunk, the offset is outside it or the text does not end inside it.
const char* CharBio_Text(uint32_t offset);
// The height in metres as "%.2f" with the current language's decimal separator (8-byte buffer).
void CharBio_FormatMetres(int32_t feet, int32_t inches, char* out, uint32_t size);
// The weight in kilograms, truncated toward zero.
int32_t CharBio_Kilograms(int32_t pounds);

class UICharBio : public ZifScreenSubscriber {
public:
    UICharBio();
    uint32_t GetSignature() override { return ZifSignature("cbio"); }
    void Init();
    // Golfer 0's biography.
    void Show() override { Show(0); }
    // Fills the variables and opens the screen; a golfer without a record does not open it.
    void Show(Golfer_t golfer);
    // Fills the variables as Show does, without opening; false when the golfer has no record.
    bool Fill(Golfer_t golfer);
    void OnShow() override;
    // TRIANGLE closes the screen; every button is consumed.
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 0; }

    Golfer_t mGolfer = 0;
    int32_t mIsFantasy = 0;
    const char* mName = "";        // "nm"
    const char* mNickname = "";    // "nk"
    int32_t mHeightFeet = 0;       // "ht0"
    int32_t mHeightInches = 0;     // "ht1"
    int32_t mWeight = 0;           // "wt"
    const char* mBirthplace = "";  // "brth"
    int32_t mBirthday[3] = {};     // "brdy0" .. "brdy2"
    const char* mLine = "";        // "str"
    const char* mBio = "";         // "bio"
    ZifStaticCharBuffer<8> mHeightMetres;  // "htm"
    int32_t mWeightKilograms = 0;  // "wtm"
    // The record's text fields with their ends, which the texts above point into.
    char mNameText[sizeof(CharBioRecord::name) + 1] = {};
    char mNicknameText[sizeof(CharBioRecord::nickname) + 1] = {};
    char mBirthplaceText[sizeof(CharBioRecord::birthplace) + 1] = {};
    char mLineText[sizeof(CharBioRecord::line) + 1] = {};
};
extern UICharBio gUICharBio;
extern ValueType gFlashAccessibleVariables_UICharBio[13];
