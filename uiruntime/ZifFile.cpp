/*
 * Loads movie files, turns the offsets in their data into addresses, joins imported characters to
 * the movies that export them, and starts loaded movies on target clips. A file goes through state
 * 1 (new), 2 (host asked to load), 3 (data resolved) and 4 (linked). ZifLinker::Load queues a
 * request; ZifLinker::Update runs the loader, which moves files on and notes each linked one as
 * ready, and then plays the ready files on the clips that wait for them. Files are reference
 * counted, and the last release undoes the address changes before the host gets its data back.
 */
#include "uiruntime/ZifFile.h"

#include <cstring>
#include <new>

#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifMovieData.h"
#include "uiruntime/ZifObject.h"

ZifLoader* gpLoader = nullptr;
ZifLinker* gpLinker = nullptr;

using ZifLinked::Ptr;
using ZifLinked::Word;

namespace {

void SetWord(uint8_t* p, uint32_t v) { StoreBig<uint32_t>(p, v); }
// Turns an offset into an address or back. Zero means no target and stays zero both ways. With
// base 0x80100000, the offset 0x40 becomes 0x80100040 and returns to 0x40.
void Rebase(uint8_t* word, uint32_t base, bool resolve) {
    const uint32_t v = Word(word);
    if (v != 0) SetWord(word, resolve ? v + base : v - base);
}

// Fields of the root record (offsets from its start).
constexpr uint32_t kRootCharCount = 20, kRootChars = 24, kRootImportCount = 40,
                   kRootImports = 44, kRootExportCount = 48, kRootExports = 52, kRootCounter = 56;

}  // namespace

// Null for an index outside the table, and also for a table slot that is empty, such as an import
// that link could not find.
uint8_t* ZifLinked::Character(const uint8_t* root, int32_t index) {
    if (root == nullptr || index < 0 || static_cast<uint32_t>(index) >= Word(root + kRootCharCount)) return nullptr;
    return Ptr(Ptr(root + kRootChars) + 4 * static_cast<uint32_t>(index));
}

// Frames are 8 bytes each, an item count and the address of the item array, so frame 3 lies 24
// bytes in. The frame is not checked here; callers check it against the frame count first.
uint8_t* ZifLinked::FrameItems(const uint8_t* movie, int32_t frame, uint32_t* count) {
    const uint8_t* f = Ptr(movie + 4) + 8 * static_cast<uint32_t>(frame);
    *count = Word(f);
    return Ptr(f + 4);
}

// ---- Files -------------------------------------------------------------------------------------------

void ZifFile::AddRef(ZifFile* f) {
    if (f != nullptr) ++f->refCount;
}

void ZifFile::Release(ZifFile* f) {
    if (f == nullptr || --f->refCount > 0) return;
    // The file leaves the loader's list first, so that a search can no longer return it while it
    // is taken apart. Only states 3 and 4 have movie data. Unresolving writes to that data, so it
    // must come before the host frees it.
    if (gpLoader != nullptr) gpLoader->Invalidate(f);
    if (f->state == 3 || f->state == 4) {
        ZifCharacterAnimation::unresolve(f->movieData, f->root);
        if (gZifFuncs.freeAnimation != nullptr) gZifFuncs.freeAnimation(f->hostHandle);
    }
    f->name.~ZifUtf8String();
    ZifHostFreeSize(f, sizeof(ZifFile));
}

ZifLoader* ZifLoader::create() {
    void* m = ZifHostAlloc(sizeof(ZifLoader));
    if (m == nullptr) return nullptr;
    auto* l = new (m) ZifLoader();
    l->head = nullptr;
    return l;
}

// Frees the list nodes only; the files belong to whoever holds references to them.
void ZifLoader::destroy(ZifLoader* loader) {
    if (loader == nullptr) return;
    for (ZifLoaderNode* n = loader->head; n != nullptr;) {
        ZifLoaderNode* next = n->next;
        ZifHostFree(n);
        n = next;
    }
    ZifHostFreeSize(loader, sizeof(ZifLoader));
}

// Matches the exact name, case included, and returns a file in any state without adding a
// reference.
ZifFile* ZifLoader::findFile(const char* name) {
    const uint32_t size = static_cast<uint32_t>(std::strlen(name));
    for (ZifLoaderNode* n = head; n != nullptr; n = n->next) {
        ZifFile* f = n->file;
        if (f->name.size() == size && std::memcmp(f->name.c_str(), name, size) == 0) return f;
    }
    return nullptr;
}

ZifFile* ZifLoader::IsLoaded(const char* name) {
    ZifFile* f = findFile(name);
    return f != nullptr && f->state == 4 ? f : nullptr;
}

// The caller gets a counted reference in both cases. A new file is only entered in state 1; the
// next Update asks the host for it. The list itself holds no reference, which is why
// ZifFile::Release has to take the file out of it.
ZifFile* ZifLoader::Load(const char* name) {
    if (ZifFile* f = findFile(name)) {
        ZifFile::AddRef(f);
        return f;
    }
    void* m = ZifHostAlloc(sizeof(ZifFile));
    auto* node = static_cast<ZifLoaderNode*>(ZifHostAlloc(sizeof(ZifLoaderNode)));
    if (m == nullptr || node == nullptr) {
        Diag_Printf("ZifLoader: no runtime memory for movie file \"%s\"", name);
        if (m != nullptr) ZifHostFreeSize(m, sizeof(ZifFile));
        if (node != nullptr) ZifHostFree(node);
        return nullptr;
    }
    auto* f = new (m) ZifFile();
    f->refCount = 1;
    new (&f->name) ZifUtf8String(name);
    f->state = 1;
    f->movieData = nullptr;
    f->root = nullptr;
    f->hostHandle = nullptr;
    node->file = f;
    node->next = head.get();
    head = node;
    return f;
}

void ZifLoader::Invalidate(ZifFile* file) {
    // Walks by the address of each link, so removing the head needs no special case. A file that
    // is not listed changes nothing.
    ptr32<ZifLoaderNode>* link = &head;
    while (ZifLoaderNode* n = link->get()) {
        if (n->file.get() == file) {
            *link = n->next.get();
            ZifHostFree(n);
            return;
        }
        link = &n->next;
    }
}

// True when each imported file is in state 4, or when there are no imports. Imports must not form
// a ring: each file in it would stay in state 3 waiting for the others.
bool ZifLoader::AllImportsAvailable(ZifFile* file) {
    uint8_t* root = file->root;
    const uint32_t n = Word(root + kRootImportCount);
    uint8_t* imports = Ptr(root + kRootImports);
    for (uint32_t k = 0; k < n; ++k)
        if (IsLoaded(reinterpret_cast<const char*>(Ptr(imports + 16 * k))) == nullptr) return false;
    return true;
}

void ZifLoader::notify(ZifFile* file) {
    if (gpLinker != nullptr) gpLinker->Notify(file);
}

void ZifLoader::Update() {
    // Passes repeat until one links nothing, because linking a file can free others to link. If A
    // imports B and stands before it in the list, the first pass links B, the second links A and
    // the third ends the loop.
    for (bool linked = true; linked;) {
        linked = false;
        for (ZifLoaderNode* n = head; n != nullptr;) {
            ZifFile* f = n->file;
            ZifFile::AddRef(f);  // the host's callbacks may drop the last other reference
            for (;;) {
                if (f->state == 1) {
                    // The state changes before the host is called, because the host may call
                    // CompleteLoad from inside the call and that accepts state 2 only. The loop
                    // then looks at the new state at once.
                    f->state = 2;
                    if (gZifFuncs.startLoadAnimation != nullptr) gZifFuncs.startLoadAnimation(f->name.c_str(), f);
                    continue;
                }
                if (f->state == 3 && AllImportsAvailable(f)) {
                    f->state = 4;
                    ZifCharacterAnimation::link(f->root, f->hostHandle);
                    notify(f);
                    linked = true;
                    continue;
                }
                break;
            }
            // The node may have gone with a file released meanwhile: find the successor again.
            ZifLoaderNode* next = nullptr;
            for (ZifLoaderNode* m = head; m != nullptr; m = m->next)
                if (m->file.get() == f) next = m->next;
            // Released only after the successor is known, since this may free the file and its
            // list node.
            ZifFile::Release(f);
            n = next;
        }
    }
}

void ZifLoader::CompleteLoad(ZifFile* file, uint8_t* movieData, uint8_t* constFile, ZifInfo_t* hostHandle) {
    if (file == nullptr || movieData == nullptr || constFile == nullptr) return;
    if (file->state != 2) {
        Diag_Printf("ZifLoader: movie \"%s\" completed in state %d; ignored", file->name.c_str(), file->state);
        return;
    }
    file->state = 3;
    uint8_t* rootWord = constFile + 20;
    // The word at offset 20 of the constant file locates the root record in the movie data. It is
    // an address only while resolving and is changed back before the constant file goes to the
    // host, which happens after the last use of it.
    Rebase(rootWord, AddrOf(movieData), true);
    uint8_t* root = Ptr(rootWord);
    file->movieData = movieData;
    file->root = root;
    file->hostHandle = hostHandle;
    ZifCharacterAnimation::resolve(movieData, constFile, root, hostHandle);
    Rebase(rootWord, AddrOf(movieData), false);
    if (gZifFuncs.freeConstantTable != nullptr) gZifFuncs.freeConstantTable(constFile);
}

// ---- Fix-up walk ----------------------------------------------------------------------------------------

void ZifMovieOps::resolve(uint8_t* movie, uint8_t* movieData, uint8_t* constFile, int32_t* counter) {
    const uint32_t base = AddrOf(movieData);
    // The label table maps each label to its frame index, counted from 0. If there is no memory
    // for it, its word is 0 and labels are left out, while the addresses are still resolved.
    auto* labels = static_cast<ZifNativeHash*>(ZifHostAlloc(sizeof(ZifNativeHash)));
    if (labels != nullptr) labels->init(2);
    SetWord(movie + 8, labels != nullptr ? AddrOf(labels) : 0u);
    const uint32_t frames = Word(movie);
    Rebase(movie + 4, base, true);
    for (uint32_t j = 0; j < frames; ++j) {
        uint8_t* frame = Ptr(movie + 4) + 8 * j;
        const uint32_t count = Word(frame);
        // Each level is changed to an address before it is followed: frame array, item array,
        // item, then the addresses inside the item.
        Rebase(frame + 4, base, true);
        for (uint32_t k = 0; k < count; ++k) {
            uint8_t* slot = Ptr(frame + 4) + 4 * k;
            Rebase(slot, base, true);
            uint8_t* item = Ptr(slot);
            switch (Word(item)) {
                case kZifItemAction:
                    Rebase(item + 4, base, true);
                    ZifActionInterpreter::resolveStream(Ptr(item + 4), movieData, constFile, counter);
                    break;
                case kZifItemLabel:
                    Rebase(item + 4, base, true);
                    if (labels != nullptr) {
                        ZifValue* index = ZifInteger::create(static_cast<int32_t>(j));
                        if (index != nullptr) labels->set(reinterpret_cast<const char*>(Ptr(item + 4)), index);
                    }
                    break;
                case kZifItemPlace: {
                    Rebase(item + 52, base, true);
                    Rebase(item + 60, base, true);
                    // The set at offset 60 is optional. Its entries are 12 bytes each, with an
                    // action stream at offset 8.
                    uint8_t* set = Ptr(item + 60);
                    if (set == nullptr) break;
                    const uint32_t n = Word(set);
                    Rebase(set + 4, base, true);
                    for (uint32_t e = 0; e < n; ++e) {
                        uint8_t* entry = Ptr(set + 4) + 12 * e;
                        Rebase(entry + 8, base, true);
                        ZifActionInterpreter::resolveStream(Ptr(entry + 8), movieData, constFile, counter);
                    }
                    break;
                }
                case kZifItemInitAction:
                    Rebase(item + 8, base, true);
                    ZifActionInterpreter::resolveStream(Ptr(item + 8), movieData, constFile, counter);
                    break;
                default: break;
            }
        }
    }
}

// Works from the inside out, the reverse of resolve: streams and inner words go back to offsets
// while the addresses leading to them still hold. Changing the frame array's address first would
// leave no way to reach the items.
void ZifMovieOps::unresolve(uint8_t* movie, uint8_t* movieData, int32_t* counter) {
    const uint32_t base = AddrOf(movieData);
    const uint32_t frames = Word(movie);
    for (uint32_t j = 0; j < frames; ++j) {
        uint8_t* frame = Ptr(movie + 4) + 8 * j;
        const uint32_t count = Word(frame);
        for (uint32_t k = 0; k < count; ++k) {
            uint8_t* slot = Ptr(frame + 4) + 4 * k;
            uint8_t* item = Ptr(slot);
            switch (Word(item)) {
                case kZifItemAction:
                    ZifActionInterpreter::unresolveStream(Ptr(item + 4), movieData, counter);
                    Rebase(item + 4, base, false);
                    break;
                case kZifItemLabel: Rebase(item + 4, base, false); break;
                case kZifItemPlace: {
                    Rebase(item + 52, base, false);
                    uint8_t* set = Ptr(item + 60);
                    if (set != nullptr) {
                        const uint32_t n = Word(set);
                        for (uint32_t e = 0; e < n; ++e) {
                            uint8_t* entry = Ptr(set + 4) + 12 * e;
                            ZifActionInterpreter::unresolveStream(Ptr(entry + 8), movieData, counter);
                            Rebase(entry + 8, base, false);
                        }
                        Rebase(set + 4, base, false);
                    }
                    Rebase(item + 60, base, false);
                    break;
                }
                case kZifItemInitAction:
                    ZifActionInterpreter::unresolveStream(Ptr(item + 8), movieData, counter);
                    Rebase(item + 8, base, false);
                    break;
                default: break;
            }
            Rebase(slot, base, false);
        }
        Rebase(frame + 4, base, false);
    }
    Rebase(movie + 4, base, false);
    // The table was allocated by resolve and is not part of the movie data, so it is freed here
    // and its word cleared.
    if (auto* labels = reinterpret_cast<ZifNativeHash*>(Ptr(movie + 8))) {
        labels->destroy();
        ZifHostFreeSize(labels, sizeof(ZifNativeHash));
    }
    SetWord(movie + 8, 0);
}

// Changes the character table and the content of each character, then the imports and exports. One
// counter runs through the action streams of all sprites and movies and ends up in the root
// record. Imported slots and font glyphs are not settled here; link does that once the imported
// files are ready.
void ZifCharacterAnimation::resolve(uint8_t* movieData, uint8_t* constFile, uint8_t* root, ZifInfo_t* hostHandle) {
    const uint32_t base = AddrOf(movieData);
    int32_t counter = 0;
    const uint32_t count = Word(root + kRootCharCount);
    Rebase(root + kRootChars, base, true);
    uint8_t* table = Ptr(root + kRootChars);
    // The whole table is changed before any character is visited.
    for (uint32_t i = 0; i < count; ++i) Rebase(table + 4 * i, base, true);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* c = Ptr(table + 4 * i);
        if (c == nullptr) continue;
        // Each character notes the root that owns it. link uses this to tell the movie's own
        // characters from imported ones.
        SetWord(c + 4, AddrOf(root));
        switch (Word(c)) {
            case kZifCharShape: {
                // The host finds a shape's rendering unit by the character's index; without a unit
                // the word is 0.
                ZifRUFile_t* unit = gZifFuncs.loadRenderingUnit != nullptr
                                        ? gZifFuncs.loadRenderingUnit(hostHandle, static_cast<int>(i))
                                        : nullptr;
                SetWord(c + 24, unit != nullptr ? AddrOf(unit) : 0u);
                break;
            }
            case kZifCharText:
                Rebase(c + 52, base, true);
                Rebase(c + 56, base, true);
                break;
            case kZifCharFont:
                Rebase(c + 8, base, true);
                Rebase(c + 16, base, true);
                break;
            case kZifCharSprite:
            case kZifCharMovie: ZifMovieOps::resolve(c + 8, movieData, constFile, &counter); break;
            case kZifCharImage: {
                void* texture = gZifFuncs.loadTexture != nullptr ? gZifFuncs.loadTexture(hostHandle, static_cast<int>(i))
                                                                 : nullptr;
                SetWord(c + 8, texture != nullptr ? AddrOf(texture) : 0u);
                break;
            }
            default: break;
        }
    }
    SetWord(root + kRootCounter, static_cast<uint32_t>(counter));
    const uint32_t imports = Word(root + kRootImportCount);
    Rebase(root + kRootImports, base, true);
    for (uint32_t k = 0; k < imports; ++k) {
        uint8_t* im = Ptr(root + kRootImports) + 16 * k;
        Rebase(im, base, true);
        Rebase(im + 4, base, true);
        // Load returns a counted reference, which the import entry keeps until unresolve drops it.
        // The new reference is taken before the old one is released, so a file named by both is
        // not freed in between.
        ZifFile* file = gpLoader != nullptr ? gpLoader->Load(reinterpret_cast<const char*>(Ptr(im))) : nullptr;
        ZifFile* old = PtrOf<ZifFile>(Word(im + 12));
        SetWord(im + 12, file != nullptr ? AddrOf(file) : 0u);
        ZifFile::Release(old);
    }
    const uint32_t exports = Word(root + kRootExportCount);
    Rebase(root + kRootExports, base, true);
    // An export is 8 bytes, a name and a character index; only the name is an address.
    for (uint32_t k = 0; k < exports; ++k) Rebase(Ptr(root + kRootExports) + 8 * k, base, true);
}

// Fills the slots of imported characters first, then turns font glyphs into addresses, because a
// glyph may name an imported slot. It must run once per resolve: a second run would take the glyph
// addresses for indices. The step from state 3 to 4 in ZifLoader::Update sees to that.
void ZifCharacterAnimation::link(uint8_t* root, ZifInfo_t* hostHandle) {
    const uint32_t count = Word(root + kRootCharCount);
    uint8_t* table = Ptr(root + kRootChars);
    const uint32_t imports = Word(root + kRootImportCount);
    for (uint32_t k = 0; k < imports; ++k) {
        uint8_t* im = Ptr(root + kRootImports) + 16 * k;
        // The import names the slot in this movie's table that receives the character.
        const uint32_t index = Word(im + 8);
        ZifFile* file = PtrOf<ZifFile>(Word(im + 12));
        uint8_t* found = nullptr;
        if (file != nullptr && file->root.raw() != 0) {
            uint8_t* other = file->root;
            const uint32_t n = Word(other + kRootExportCount);
            for (uint32_t e = 0; e < n && found == nullptr; ++e) {
                uint8_t* ex = Ptr(other + kRootExports) + 8 * e;
                if (Zif_stricmp(reinterpret_cast<const char*>(Ptr(ex)), reinterpret_cast<const char*>(Ptr(im + 4))) == 0)
                    found = ZifLinked::Character(other, static_cast<int32_t>(Word(ex + 4)));
            }
        }
        // An import whose file or export name is not found leaves the slot null.
        SetWord(table + 4 * index, found != nullptr ? AddrOf(found) : 0u);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* c = Ptr(table + 4 * i);
        if (c == nullptr || Ptr(c + 4) != root) continue;  // imported characters belong to their own movie
        if (Word(c) == kZifCharFont) {
            const uint32_t n = Word(c + 12);
            uint8_t* glyphs = Ptr(c + 16);
            for (uint32_t g = 0; g < n; ++g) {
                // The glyph word holds a table index up to here and the character's address
                // afterwards; an empty slot gives 0.
                uint8_t* target = Ptr(table + 4 * Word(glyphs + 4 * g));
                SetWord(glyphs + 4 * g, target != nullptr ? AddrOf(target) : 0u);
            }
        } else if (Word(c) == kZifCharImage && gZifFuncs.bindTexture != nullptr) {
            gZifFuncs.bindTexture(hostHandle, static_cast<int>(i), Ptr(c + 8));
        }
    }
}

// Undoes link and resolve. The host resources and inner addresses of the movie's own characters go
// first, then the imports, then the tables. The table addresses must hold until the end, since the
// earlier steps read through them.
void ZifCharacterAnimation::unresolve(uint8_t* movieData, uint8_t* root) {
    if (movieData == nullptr || root == nullptr) return;
    const uint32_t base = AddrOf(movieData);
    int32_t counter = 0;
    SetWord(root + kRootCounter, 0);
    const uint32_t count = Word(root + kRootCharCount);
    uint8_t* table = Ptr(root + kRootChars);
    const uint32_t imports = Word(root + kRootImportCount);
    uint8_t* importArray = Ptr(root + kRootImports);
    // A slot filled by an import points into another file's data, which must not be changed or
    // freed from here.
    auto isImportTarget = [&](uint32_t i) {
        for (uint32_t k = 0; k < imports; ++k)
            if (Word(importArray + 16 * k + 8) == i) return true;
        return false;
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* c = Ptr(table + 4 * i);
        if (c == nullptr || isImportTarget(i)) continue;
        switch (Word(c)) {
            case kZifCharShape:
                if (gZifFuncs.freeRenderingUnit != nullptr)
                    gZifFuncs.freeRenderingUnit(PtrOf<ZifRUFile_t>(Word(c + 24)));
                SetWord(c + 24, i);
                break;
            case kZifCharText:
                Rebase(c + 52, base, false);
                Rebase(c + 56, base, false);
                break;
            case kZifCharFont: {
                Rebase(c + 8, base, false);
                const uint32_t n = Word(c + 12);
                uint8_t* glyphs = Ptr(c + 16);
                for (uint32_t g = 0; g < n; ++g) {
                    const uint32_t target = Word(glyphs + 4 * g);
                    // Finds the glyph's index again by searching the table for its address: if
                    // slot 7 holds the address, the word becomes 7, and -1 when no slot does. The
                    // imported slots must still be filled at this point, so they are cleared only
                    // after this loop.
                    int32_t index = -1;
                    for (uint32_t t = 0; t < count && index < 0; ++t)
                        if (Word(table + 4 * t) == target) index = static_cast<int32_t>(t);
                    SetWord(glyphs + 4 * g, static_cast<uint32_t>(index));
                }
                Rebase(c + 16, base, false);
                break;
            }
            case kZifCharSprite:
            case kZifCharMovie: ZifMovieOps::unresolve(c + 8, movieData, &counter); break;
            case kZifCharImage:
                if (gZifFuncs.freeTextureAsset != nullptr) gZifFuncs.freeTextureAsset(Ptr(c + 8));
                SetWord(c + 8, i);
                break;
            default: break;
        }
    }
    for (uint32_t k = 0; k < imports; ++k) {
        uint8_t* im = importArray + 16 * k;
        ZifFile* file = PtrOf<ZifFile>(Word(im + 12));
        // The entry and the table slot are cleared before the release, which may free the other
        // file and with it the character the slot points to.
        SetWord(im + 12, 0);
        SetWord(table + 4 * Word(im + 8), 0);
        ZifFile::Release(file);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* c = Ptr(table + 4 * i);
        if (c != nullptr) SetWord(c + 4, kZifUnlinkedOwner);
        Rebase(table + 4 * i, base, false);
    }
    Rebase(root + kRootChars, base, false);
    // The name words go back to offsets before the address of the array that holds them.
    for (uint32_t k = 0; k < imports; ++k) {
        Rebase(importArray + 16 * k, base, false);
        Rebase(importArray + 16 * k + 4, base, false);
    }
    Rebase(root + kRootImports, base, false);
    const uint32_t exports = Word(root + kRootExportCount);
    for (uint32_t k = 0; k < exports; ++k) Rebase(Ptr(root + kRootExports) + 8 * k, base, false);
    Rebase(root + kRootExports, base, false);
    SetWord(root + kRootCounter, 0);
}

// For each import, finds the export of the same name in the source file and runs the init action
// for that character from the first frame of the source movie. The actions run on the given
// instance. Imports without a file or root are passed over.
void ZifCharacterAnimation::doImportedInitActions(uint8_t* root, ZifCIH* instance) {
    const uint32_t imports = Word(root + kRootImportCount);
    for (uint32_t k = 0; k < imports; ++k) {
        uint8_t* im = Ptr(root + kRootImports) + 16 * k;
        ZifFile* file = PtrOf<ZifFile>(Word(im + 12));
        if (file == nullptr || file->root.raw() == 0) continue;
        uint8_t* other = file->root;
        const uint32_t n = Word(other + kRootExportCount);
        for (uint32_t e = 0; e < n; ++e) {
            uint8_t* ex = Ptr(other + kRootExports) + 8 * e;
            if (std::strcmp(reinterpret_cast<const char*>(Ptr(ex)), reinterpret_cast<const char*>(Ptr(im + 4))) != 0)
                continue;
            const int32_t id = static_cast<int32_t>(Word(ex + 4));
            // The root record holds its movie part at offset 8, as a sprite character does.
            uint8_t* movie = other + 8;
            if (ZifLinked::FrameCount(movie) == 0) break;
            uint32_t count = 0;
            uint8_t* items = ZifLinked::FrameItems(movie, 0, &count);
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t* item = Ptr(items + 4 * i);
                // The item is not marked as done here. One that doFrameControls has already run
                // carries -1 in place of its id and no longer matches.
                if (Word(item) == kZifItemInitAction && static_cast<int32_t>(Word(item + 4)) == id) {
                    ZifActionInterpreter::runStream(Ptr(item + 8), instance, -1);
                    break;
                }
            }
            break;
        }
    }
}

// ---- Frame controls ---------------------------------------------------------------------------------------

void ZifMovieOps::doFrameControls(uint8_t* movie, ZifDisplayList* list, ZifCIH* instance, int32_t frame) {
    // Items run in their stored order. Action and label items fall through to the default and do
    // nothing here.
    if (movie == nullptr || list == nullptr || instance == nullptr) return;
    if (frame < 0 || static_cast<uint32_t>(frame) >= ZifLinked::FrameCount(movie)) return;
    uint32_t count = 0;
    uint8_t* items = ZifLinked::FrameItems(movie, frame, &count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* item = Ptr(items + 4 * i);
        switch (Word(item)) {
            case kZifItemPlace: ZifDisplayListOps::placeObject(*list, item + 4, instance); break;
            case kZifItemRemove: ZifDisplayListOps::removeObjectControl(*list, item + 4); break;
            case kZifItemBackground:
                if (gZifFuncs.setBackgroundColour != nullptr) gZifFuncs.setBackgroundColour(Word(item + 4));
                break;
            case kZifItemInitAction:
                // An init action runs once: its id becomes -1 before the stream starts, so coming
                // back to the frame, even from within the stream, does not run it again. The mark
                // is in the movie data and so holds for other instances playing the same data.
                if (static_cast<int32_t>(Word(item + 4)) >= 0) {
                    SetWord(item + 4, static_cast<uint32_t>(-1));
                    ZifActionInterpreter::runStream(Ptr(item + 8), instance, -1);
                }
                break;
            default: break;
        }
    }
}

// ---- Linker -------------------------------------------------------------------------------------------------

namespace {

// Gives up one count; the last one frees the request and then releases the file reference it held.
void ReleaseRequest(ZifLinkerThingy* t) {
    if (t == nullptr || --t->refCount > 0) return;
    ZifFile* f = t->file;
    t->file = nullptr;
    ZifHostFreeSize(t, sizeof(ZifLinkerThingy));
    ZifFile::Release(f);
}

// The level holder at depth 0 of the root list, made when missing; null without pool data.
ZifCIH* LevelZero() { return static_cast<ZifCIH*>(ZifFindLevelInstance(0)); }

}  // namespace

ZifLinker* ZifLinker::create() {
    void* m = ZifHostAlloc(sizeof(ZifLinker));
    if (m == nullptr) return nullptr;
    // The memory is zeroed instead of constructed, so both counts and the request list start
    // empty. The first two ready files fit in the linker itself.
    std::memset(m, 0, sizeof(ZifLinker));
    auto* l = static_cast<ZifLinker*>(m);
    l->readyCapacity = 2;
    l->ready = l->readyInline;
    return l;
}

void ZifLinker::destroy(ZifLinker* linker) {
    if (linker == nullptr) return;
    for (int32_t i = 0; i < linker->readyCount; ++i) ZifFile::Release(linker->ready.get()[i]);
    if (linker->ready.get() != linker->readyInline) ZifHostFree(linker->ready.get());
    while (ZifLinkerNode* n = linker->head) {
        linker->head = n->next.get();
        ReleaseRequest(n->request);
        ZifHostFree(n);
    }
    ZifHostFreeSize(linker, sizeof(ZifLinker));
}

// Notes a file once, however often it is reported. The array doubles when full, from 2 to 4 to 8;
// the inline array is copied but not freed. Without memory the file is not noted and its requests
// go on waiting.
void ZifLinker::Notify(ZifFile* file) {
    for (int32_t i = 0; i < readyCount; ++i)
        if (ready.get()[i].get() == file) return;
    if (readyCount == readyCapacity) {
        const int32_t capacity = readyCapacity * 2;
        auto* grown = static_cast<ptr32<ZifFile>*>(ZifHostAlloc(sizeof(ptr32<ZifFile>) * size_t(capacity)));
        if (grown == nullptr) {
            Diag_Printf("ZifLinker: no runtime memory to note linked movie \"%s\"", file->name.c_str());
            return;
        }
        std::memcpy(grown, ready.get(), sizeof(ptr32<ZifFile>) * size_t(readyCount));
        if (ready.get() != readyInline) ZifHostFree(ready.get());
        ready = grown;
        readyCapacity = capacity;
    }
    // The ready list keeps its own reference until Update has played the file and run the actions.
    ZifFile::AddRef(file);
    ready.get()[readyCount++] = file;
}

// Removes one request at most. That is enough because Load calls this before it queues a new
// request, so a clip has no more than one.
void ZifLinker::CancelLoad(ZifCIH* target) {
    ptr32<ZifLinkerNode>* link = &head;
    while (ZifLinkerNode* n = link->get()) {
        if (n->request->target.get() == target) {
            *link = n->next.get();
            ReleaseRequest(n->request);
            ZifHostFree(n);
            return;
        }
        link = &n->next;
    }
}

void ZifLinker::Load(const char* fileName, const char* targetPath) {
    ZifCIH* level = LevelZero();
    if (level == nullptr) return;
    ZifValue* target = ZifActionInterpreter::getVariable(level, nullptr, targetPath, true, true);
    if (target == nullptr || !target->isCIH(0)) return;
    ZifCIH* t = target->c_cih();
    // Held because emptying the clip below might otherwise drop its last reference.
    ZifHold(t);
    ZifFile* file = nullptr;
    if (fileName != nullptr && fileName[0] != 0 && gpLoader != nullptr) {
        // The file's reference is taken before the clip's old content is deleted, so loading the
        // movie that is already playing does not free it in between. A linked file is noted as
        // ready here, since the loader notifies only when it links one.
        file = gpLoader->IsLoaded(fileName);
        if (file != nullptr) {
            ZifFile::AddRef(file);
            Notify(file);
        } else {
            file = gpLoader->Load(fileName);
        }
    }
    // The clip is emptied even when there is no file to load, so an empty name works as an unload.
    ZifCIH::__delete(t);
    t->inst = nullptr;
    // Keeps the upper 16 bits of the header and replaces the lower ones with the defined flag and
    // the new type.
    t->header = (t->header & 0xFFFF0000u) | kZifDefinedFlag | kZifTypeLevel;
    CancelLoad(t);
    if (file != nullptr) {
        auto* request = static_cast<ZifLinkerThingy*>(ZifHostAlloc(sizeof(ZifLinkerThingy)));
        auto* node = static_cast<ZifLinkerNode*>(ZifHostAlloc(sizeof(ZifLinkerNode)));
        if (request == nullptr || node == nullptr) {
            Diag_Printf("ZifLinker: no runtime memory for a request of \"%s\"", fileName);
            if (request != nullptr) ZifHostFreeSize(request, sizeof(ZifLinkerThingy));
            if (node != nullptr) ZifHostFree(node);
            ZifFile::Release(file);
        } else {
            request->refCount = 1;
            request->file = file;  // the reference taken above
            // No reference is taken on the clip, so the request has to be cancelled before the
            // clip goes away.
            request->target = t;
            request->done = 0;
            node->request = request;
            node->next = head.get();
            head = node;
        }
    }
    ZifRelease(t);
}

void ZifLinker::Update() {
    // Comes first, so that files linked by this call are played in the same update.
    if (gpLoader != nullptr) gpLoader->Update();
    // The count is read again on each turn, so files noted while a movie starts are handled too.
    for (int32_t i = 0; i < readyCount; ++i) {
        ZifFile* f = ready.get()[i];
        for (ZifLinkerNode* n = head; n != nullptr; n = n->next) {
            ZifLinkerThingy* r = n->request;
            // A finished request stays in the list, and keeps its file, until it is cancelled;
            // done stops it from starting the movie again.
            if (r->file.get() != f || r->done != 0) continue;
            ZifCIH* target = r->target;
            ZifCharacterAnimationInst* data = ZifCharacterAnimationInst::Create(f);
            if (data == nullptr) {
                Diag_Printf("ZifLinker: no runtime memory to play \"%s\"", f->name.c_str());
                continue;
            }
            // Marked before any action runs, so that an update from inside those actions does not
            // start the same request twice. The clip is held for the same stretch, as its actions
            // may remove it.
            r->done = 1;
            ZifHold(target);
            ZifCIH::__delete(target);
            target->inst = data;
            target->header = (target->header & 0xFFFF0000u) | kZifDefinedFlag | kZifTypeLoadedMovie;
            // The frame is set to -1, ahead of frame 0, and the init actions run before the first
            // tick.
            data->currentFrame = -1;
            target->doInitActions();
            target->tick();
            ZifRelease(target);
        }
    }
    if (readyCount > 0) {
        // The ready files are taken out first: running the actions may notify more.
        const int32_t n = readyCount;
        ptr32<ZifFile> taken[64];
        ptr32<ZifFile>* held = n <= 64 ? taken : static_cast<ptr32<ZifFile>*>(ZifHostAlloc(sizeof(ptr32<ZifFile>) * size_t(n)));
        if (held != nullptr) std::memcpy(held, ready.get(), sizeof(ptr32<ZifFile>) * size_t(n));
        // Emptied before the actions run, so files they report are stored from index 0 and wait
        // for the next update. The references are dropped only after the actions, which may still
        // use the movies' data. Up to 64 files are held without allocating.
        readyCount = 0;
        if (gpPool != nullptr) gpPool->runActions();
        if (held != nullptr) {
            for (int32_t i = 0; i < n; ++i) ZifFile::Release(held[i]);
            if (held != taken) ZifHostFree(held);
        }
    }
}
