// The UI runtime's host module: start-up, the per-frame update and render, close, the screen scale
// transform, the host callback table through which the runtime reaches the game, and the routing of
// movie-script commands and extern variables to the game's subscribers.
//
// Routing: the first four characters of a name select the subscriber (a name shorter than four
// characters selects none); the subscriber gets the text from the sixth character on (the fifth is a
// separator), or an empty text for a name of four or five characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uiruntime/ZifRenderingContext.h"

struct ZifFile;
struct ZifInfo_t;
struct ZifRUFile_t;
struct ZifSavedInput;
struct ZifAllocateStringParameters;
struct ZifTextHandle;
struct TextureManager;
class ZifFontFusion;
class ZifStreamSupport;

// The kind of a value an extern-variable read hands to a movie: 1 text pointer, 2 float, 3 32-bit integer,
// 4 one byte.
using ZifExternVariable = int32_t;
enum : ZifExternVariable {
    kZifExternText = 1,
    kZifExternFloat = 2,
    kZifExternInteger = 3,
    kZifExternByte = 4,
};
// The value of an extern-variable read, filled by the subscriber that answers it and read by the
// runtime by its kind (never by byte position).
struct ZifExternValue {
    ZifExternVariable kind = 0;
    union {
        const char* text;
        float f;
        int32_t i;
        uint8_t b;
    };
    ZifExternValue() : text(nullptr) {}
};
using ZifMaskRenderOperation = int32_t;

namespace ZIF {
// 2 widescreen, 0 normal (4:3).
extern int32_t gZifScreenMode;
// Movie stage (512 x 448 units) to normalised screen; row-major, translation in the fourth row.
extern float gScaleMatrix[4][4];
extern float (*gScaleMatrixPtr)[4];
extern const float fScaleScreenX;
extern const float fScaleScreenY;
// The matrix of the next rendering unit.
extern float kVertexMatrix[4][4];
// Multipliers red, green, blue, alpha, then offsets in the same order.
extern float gCurrentColourTransform[8];
extern uint8_t gCurrentColorTransfIsIdentity;
extern uint32_t gCurrentBackgroundColour;
extern uint8_t gNeedClearZBuffer;
extern uint8_t gIsClipping;
extern TextureManager* gZifTxtManager;
extern ZifFontFusion* gZifFontFusion;
extern ZifStreamSupport* gZifStreamSupport;
}  // namespace ZIF

// The host callback table: 29 slots, numbered from 1 in the comments.
struct ZifFuncs {
    void* (*aAlloc)(size_t bytes);                                                   // 1
    void (*aFree)(void* block);                                                      // 2
    void (*aFreeSize)(void* block, size_t bytes);                                    // 3
    void (*messageBoxAssert)(const char* text, const char* file, unsigned line);     // 4
    void (*setBackgroundColour)(uint32_t colour);                                    // 5
    void (*debugPrint)(const char* format, ...);                                     // 6
    void (*debugAddSavedInput)(ZifSavedInput* input, int value);                     // 7
    void (*debugSetScreenGrabPending)(const char* text);                             // 8
    void (*startLoadAnimation)(const char* name, ZifFile* file);                     // 9
    void (*freeAnimation)(ZifInfo_t* entry);                                         // 10
    void (*freeConstantTable)(void* table);                                          // 11
    void (*command)(const char* name, const char* args);                             // 12
    int (*loadVariables)(const char* url);                                           // 13
    void* slot14;                                                                    // 14: never called
    void (*setExternVariable)(const char* name, const char* value);                  // 15
    int (*getExternVariable)(const char* name, ZifExternValue* value);               // 16
    void* slot17;                                                                    // 17: never called
    ZifTextHandle* (*allocateString)(ZifAllocateStringParameters* parameters);               // 18
    void (*deallocateString)(ZifTextHandle* handle);                                 // 19
    void (*drawString)(ZifTextHandle* handle, ZifMaskRenderOperation op);            // 20
    void* (*loadTexture)(void* data, int index);                                     // 21
    void (*freeTextureAsset)(void* texture);                                         // 22
    void (*bindTexture)(void* texture, int value, void* data);                       // 23
    ZifRUFile_t* (*loadRenderingUnit)(ZifInfo_t* entry, int index);                  // 24
    void (*freeRenderingUnit)(ZifRUFile_t* unit);                                    // 25
    void (*setVertexMatrix)(const ZifMatrix* matrix);                                // 26
    void (*setColourTransform)(const ZifCXForm* cxform);                             // 27
    void (*drawRenderingUnit)(ZifRUFile_t* unit, ZifMaskRenderOperation op);         // 28
    void (*customControlRender)(const char* name, const char* target, ZifRUFile_t* unit,
                                const char* parameters);                             // 29
};
static_assert(sizeof(ZifFuncs) == 29 * sizeof(void*));
extern ZifFuncs gZifFuncs;

// Runtime memory through slots 1 to 3 (ZifAllocator itself while the table is not filled).
void* ZifHostAlloc(size_t bytes);
void ZifHostFree(void* block);
void ZifHostFreeSize(void* block, size_t bytes);

void ZIF_vInitModule();
// Advances the runtime by a fixed 20 ms whatever the elapsed time.
void ZIF_vUpdate(uint32_t elapsedMilliseconds);
void ZIF_Render();
void ZIF_vCloseModule();
// Recomputes the screen scale transform for ZIF::gZifScreenMode.
void ZIF_SetupScaleXform();
ZifStreamSupport* GetZifStreamSupport();

// The game's callbacks of the table.
void zifNoMessageBoxAssert(const char* text, const char* file, unsigned line);
void zifSetBackgroundColour(uint32_t colour);
void zifCaptureDebugPrint(const char* format, ...);
void zifCaptureDebugAddSavedInput(ZifSavedInput* input, int value);
void zifDebugSetScreenGrabPending(const char* text);
void zifFreeConstantTable(void* table);
void zifCommand(const char* name, const char* args);
int ZifLoadVariables(const char* url);
void zifSetExternVariable(const char* name, const char* value);
int zifGetExternVariable(const char* name, ZifExternValue* value);
void* zifLoadTexture(void* data, int index);
void zifFreeTextureAsset(void* texture);
void zifBindTexture(void* texture, int value, void* data);
void zifFreeRenderingUnit(ZifRUFile_t* unit);
void zifSetVertexMatrix(const ZifMatrix* matrix);
void zifSetColourTransform(const ZifCXForm* cxform);
