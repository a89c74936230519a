// The sound library's intrusive lists, random numbers, sine and cosine.
#include <cstdint>

#include "audio/sserver.h"

// Keeps doubly linked lists whose links sit in the caller's own nodes, so nothing here allocates
// or frees a node. Popping goes through SNDLINKI_remove, which keeps head, tail and count in step.
// The random generator's state is six global words: SNDI_randomseed fills them, iSNDrandom steps
// them and randrange scales the low 15 bits of a step. Sine and cosine first bring the angle down
// with Reduce, then sum a power series.
void SNDLINKI_init(SNDLINKLIST* list) {
    list->head = list->tail = nullptr;
    list->count = 0;
}

void SNDLINKI_push(SNDLINKLIST* list, SNDLINKNODE* node) {
    node->prev = nullptr;
    node->next = list->head;
    if (list->head)
        list->head->prev = node;
    else
        list->tail = node;
    list->head = node;
    ++list->count;
}

void SNDLINKI_pushtail(SNDLINKLIST* list, SNDLINKNODE* node) {
    node->next = nullptr;
    node->prev = list->tail;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    ++list->count;
}

SNDLINKNODE* SNDLINKI_pop(SNDLINKLIST* list) {
    SNDLINKNODE* n = list->head;
    if (n) SNDLINKI_remove(list, n);
    return n;
}

// The node must be on this very list, because a null prev is taken to mean it is the head and a
// null next that it is the tail. Its own links are cleared only after both neighbours have been
// joined.
void SNDLINKI_remove(SNDLINKLIST* list, SNDLINKNODE* node) {
    SNDLINKNODE* next = node->next;
    SNDLINKNODE* prev = node->prev;
    if (prev)
        prev->next = next;
    else
        list->head = next;
    if (next)
        next->prev = prev;
    else
        list->tail = prev;
    node->next = node->prev = nullptr;
    --list->count;
}

// ---- Random numbers
// ------------------------------------------------------------------------------------------

uint32_t SNDIrandseed[6];
const uint32_t SNDIrandseedorig[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu,
                                      0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};

void SNDI_randomseed(uint32_t seed) {
    for (int i = 0; i < 6; ++i) SNDIrandseed[i] = seed + SNDIrandseedorig[i];
}

// The six words act as one 192-bit number with w[0] highest, and the result is the top word.
uint32_t iSNDrandom() {
    uint32_t* w = SNDIrandseed;
    // A chain of additions, each carrying into the next word up.
    uint64_t t = uint64_t{w[4]} + w[5];
    w[4] = static_cast<uint32_t>(t);
    uint32_t c = static_cast<uint32_t>(t >> 32);
    for (int i = 3; i >= 0; --i) {
        t = uint64_t{w[i]} + w[i + 1] + c;
        w[i] = static_cast<uint32_t>(t);
        c = static_cast<uint32_t>(t >> 32);
    }
    uint32_t result = w[0];
    // The counter word, carrying into the words above when it wraps.
    for (int i = 5; i >= 0; --i) {
        if (++w[i] != 0) break;
    }
    // Five zero words here mean that the increment carried all the way into w[0], so the result is
    // read again.
    if (w[5] == 0 && w[4] == 0 && w[3] == 0 && w[2] == 0 && w[1] == 0) result = w[0];
    return result;
}

// The result runs from -range to range - 1: with range 100, r = -16384 gives -100 and r = 16383
// gives 99, as the shift rounds down.
int32_t randrange(int32_t range) {
    const int32_t r = static_cast<int32_t>(iSNDrandom() & 0x7FFF) - 0x4000;
    const int32_t clamped = range < 0 ? 0 : range > 65536 ? 65536 : range;
    return static_cast<int32_t>((int64_t{clamped} * r) >> 14);
}

// ---- Sine and cosine
// -------------------------------------------------------------------------------------------

namespace {
// Works only from above: 7.0 becomes about 0.717, while negative angles pass unchanged.
float Reduce(float x) {
    const float twoPi = 6.2831855f;
    while (x > twoPi) x -= twoPi;
    return x;
}
}  // namespace

float SNDI_cos(float x) {
    x = Reduce(x);
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float x6 = x4 * x2;
    const float x8 = x4 * x4;
    const float x10 = x8 * x2;
    const float x12 = x8 * x4;
    return 1.0f - x2 * (1.0f / 2.0f) + x4 * (1.0f / 24.0f) - x6 * (1.0f / 720.0f) + x8 * (1.0f / 40320.0f) -
           x10 * (1.0f / 3628800.0f) + x12 * (1.0f / 479001600.0f);
}

float SNDI_sin(float x) {
    x = Reduce(x);
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x5 = x3 * x2;
    const float x7 = x5 * x2;
    const float x9 = x7 * x2;
    const float x11 = x9 * x2;
    const float x13 = x11 * x2;
    return x - x3 * (1.0f / 6.0f) + x5 * (1.0f / 120.0f) - x7 * (1.0f / 5040.0f) + x9 * (1.0f / 362880.0f) -
           x11 * (1.0f / 39916800.0f) + x13 * (1.0f / 6227020800.0f);
}

int32_t SNDI_ftoiround(float f) {
    const float r = f >= 0.0f ? f + 0.5f : f - 0.5f;
    // The negated test also catches NaN, which fails every comparison and so returns INT32_MIN
    // instead of reaching the cast.
    if (!(r > -2147483648.0f)) return INT32_MIN;
    if (r >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(r);
}

int32_t SNDI_ftoifast(float f) {
    return SNDI_ftoiround(f);
}
