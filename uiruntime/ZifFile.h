// Movie files, the loader and the linker.
//
// A movie file is a counted handle on one container's movie data. The loader keeps every file the
// runtime asked for, asks the host for each, turns the movie data into its linked form when the host
// hands it over (the fix-up walk), and links it once every movie it imports from is linked. The linker
// plays linked files in level or clip targets.
//
// File states: 1 requested, 2 loading, 3 resolved, 4 linked.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifString.h"

struct ZifInfo_t;

struct ZifFile {
    int32_t refCount;
    ZifUtf8String name;
    int32_t state;
    ptr32<uint8_t> movieData;
    ptr32<uint8_t> root;  // character 0
    ptr32<ZifInfo_t> hostHandle;

    static void AddRef(ZifFile* f);
    // Drops one reference; the last destroys the file.
    static void Release(ZifFile* f);
};
static_assert(sizeof(ZifFile) == 48);

struct ZifLoaderNode {
    ptr32<ZifFile> file;
    ptr32<ZifLoaderNode> next;
};

struct ZifLoader {
    ptr32<ZifLoaderNode> head;

    static ZifLoader* create();
    static void destroy(ZifLoader* loader);

    // The file of that name (exact), or a new one in state 1 at the head of the list; the caller gets a
    // reference. Null without memory.
    ZifFile* Load(const char* name);
    ZifFile* IsLoaded(const char* name);
    ZifFile* findFile(const char* name);
    void Update();
    void CompleteLoad(ZifFile* file, uint8_t* movieData, uint8_t* constFile, ZifInfo_t* hostHandle);
    bool AllImportsAvailable(ZifFile* file);
    void notify(ZifFile* file);
    void Invalidate(ZifFile* file);
};

struct ZifLinkerThingy {
    int32_t refCount;
    ptr32<ZifFile> file;  // counted
    ptr32<ZifCIH> target;
    uint8_t done;
};

struct ZifLinkerNode {
    ptr32<ZifLinkerThingy> request;
    ptr32<ZifLinkerNode> next;
};

struct ZifLinker {
    ptr32<ZifLinkerNode> head;
    int32_t readyCount;
    int32_t readyCapacity;
    ptr32<ptr32<ZifFile>> ready;
    ptr32<ZifFile> readyInline[2];

    static ZifLinker* create();
    static void destroy(ZifLinker* linker);

    void Load(const char* fileName, const char* targetPath);
    void Update();
    void Notify(ZifFile* file);
    void CancelLoad(ZifCIH* target);
};
static_assert(sizeof(ZifLinker) == 24);

extern ZifLoader* gpLoader;
extern ZifLinker* gpLinker;


namespace ZifMovieOps {
void resolve(uint8_t* movie, uint8_t* movieData, uint8_t* constFile, int32_t* counter);
void unresolve(uint8_t* movie, uint8_t* movieData, int32_t* counter);
// Applies the controls of one frame of a timeline to a display list.
void doFrameControls(uint8_t* movie, ZifDisplayList* list, ZifCIH* instance, int32_t frame);
}  // namespace ZifMovieOps

// Linked-form accessors of the movie records.
namespace ZifLinked {
inline uint32_t Word(const uint8_t* p) { return LoadBig<uint32_t>(p); }
inline uint8_t* Ptr(const uint8_t* p) { return PtrOf<uint8_t>(LoadBig<uint32_t>(p)); }
// The root record of a character (its owner word), linked.
inline uint8_t* Owner(const uint8_t* character) { return Ptr(character + 4); }
// The character at an index of a root's table (null when none).
uint8_t* Character(const uint8_t* root, int32_t index);
inline uint32_t FrameCount(const uint8_t* movie) { return Word(movie); }
// Items of frame j of a timeline and their count.
uint8_t* FrameItems(const uint8_t* movie, int32_t frame, uint32_t* count);
}  // namespace ZifLinked
