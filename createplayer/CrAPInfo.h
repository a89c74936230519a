// The created golfer of a profile (`CrAPInfo_t`) and the profile's logo block.
//
// Both are byte images kept inside the profile and stored in its save file as they are, so they are
// declared in the file's form: big-endian multi-byte fields, alignment 1, the exact sizes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

// One logo block: an 8-bit palette image with its name and state.
struct CrAPLogoBlock_t {
    static constexpr int kPixels = 4096;
    uint8_t pixels[kPixels];  // 255 = no colour
    char name[32];
    uint8_t saved;  // the block holds a design
    uint8_t shape;  // 0 square 64 x 64, else wide 128 x 32
};
static_assert(sizeof(CrAPLogoBlock_t) == 4130);

struct CrAPCustomAnimSlot_t {
    uint8_t selected;
    char name[16];
};
static_assert(sizeof(CrAPCustomAnimSlot_t) == 17);

// The body slider of the editor's midsection row; the character's belly motion follows it.
constexpr int kCrAPBellySlider = 52;

struct CrAPInfo_t {
    static constexpr int kNumWearSlots = 54;
    static constexpr int kBitWords = 129;  // 4,128 bits per item bit array
    static constexpr int kNumSliders = 72;

    uint8_t numAnims0;              // 0: names in list 0 (0-8)
    char anims0[8][16];             // 1
    uint8_t numAnims1;              // 129
    char anims1[8][16];             // 130
    CrAPCustomAnimSlot_t anims[4];  // 258: categories 2 (the custom swing) to 5
    uint8_t leftHanded;             // 326
    uint8_t reserved327;
    uint8_t bodyPartStates[320];      // 328: 8 bytes per body part, 0xFF when cleared
    uint8_t bodyTextureStates[2000];  // 648: 8 bytes per body texture, 0xFF when cleared
    uint8_t clubPartStates[6][80];    // 2,648
    uint8_t clubTextureStates[6][80]; // 3,128
    int8_t sliders[kNumSliders];      // 3,608: 50 when cleared
    uint8_t faceBlendTextures[80];    // 3,680
    uint8_t faceBlendSliders[80];     // 3,760
    uint8_t faceBlendTexturesMore[9][20];  // 3,840
    uint8_t faceBlendSlidersMore[316];     // 4,020
    be_ptr32<CrAPLogoBlock_t> logo;        // 4,336: the profile's logo blocks; kept when cleared
    uint8_t lighting;   // 4,340
    uint8_t gender;     // 4,341: 0 male, 1 female
    uint8_t ageByte11;  // 4,342
    uint8_t ageByte30;  // 4,343
    bes16 age;          // 4,344 (signed years): 23 when cleared
    uint8_t build;      // 4,346
    uint8_t reserved4347;
    bes32 equipped[kNumWearSlots];  // 4,348: asset id per wear slot, -1 empty
    be32 lockedBits[kBitWords];    // 4,564
    be32 ownedBits[kBitWords];     // 5,080
    be32 wardrobeBits[kBitWords];  // 5,596
    be32 bits4[kBitWords];         // 6,112
    be32 bits5[kBitWords];         // 6,628
    uint8_t darkness[12];          // 7,144: 100 when cleared
    uint8_t toggles[5];            // 7,156
    uint8_t reserved7161[35];
    char name[32];  // 7,196: the created player's name; byte 31 always 0
    uint8_t reserved7228[32];
};
static_assert(sizeof(CrAPInfo_t) == 7260);
static_assert(offsetof(CrAPInfo_t, anims) == 258);
static_assert(offsetof(CrAPInfo_t, leftHanded) == 326);
static_assert(offsetof(CrAPInfo_t, bodyTextureStates) == 648);
static_assert(offsetof(CrAPInfo_t, sliders) == 3608);
static_assert(offsetof(CrAPInfo_t, faceBlendSlidersMore) == 4020);
static_assert(offsetof(CrAPInfo_t, logo) == 4336);
static_assert(offsetof(CrAPInfo_t, age) == 4344);
static_assert(offsetof(CrAPInfo_t, equipped) == 4348);
static_assert(offsetof(CrAPInfo_t, lockedBits) == 4564);
static_assert(offsetof(CrAPInfo_t, ownedBits) == 5080);
static_assert(offsetof(CrAPInfo_t, bits5) == 6628);
static_assert(offsetof(CrAPInfo_t, darkness) == 7144);
static_assert(offsetof(CrAPInfo_t, name) == 7196);

// Clears the record to its defaults: every byte 0, the body part and texture states 0xFF, age 23, the
// sliders 50, the darkness values 100, the toggles 0; the logo-block pointer is kept.
void FE_CrAP_InitCrAPInfo(CrAPInfo_t& info);
