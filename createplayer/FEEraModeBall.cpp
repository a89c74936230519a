// The era-mode ball's streamed object.
#include "createplayer/FEEraModeBall.h"

#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

namespace {

// Streams one ball object out of a shared file and keeps an instance of it. RequestBall only
// stores the id and a flag; repeated Update calls open the file, pump the stream and close it
// again. In between, the chunk checker lets through only the chunk whose id matches, and LoadBall
// registers it as a resource. Update then looks that resource up by the same id and creates the
// instance from it.
constexpr uint32_t kTEO = FourCC("TEO ");
const char* const kGlobalCharacterFile = "data/StmFiles/GlbChar.gcb";

FEEraModeBall sEraModeBall;

bool OnlyWantedBall(Kesto3DChunkHdrS* header) {
    FEEraModeBall* m = FEEraModeBall::GetSingletonPtr();
    return header && m && header->chunkId.get() == kTEO && header->subId.get() == m->wantedId;
}

void LoadBall(TStreamData* data) {
    if (!data) return;
    // A ball that is already registered only has its time refreshed; no second 3-D object is built
    // from the chunk.
    if (Resources_IsAlreadyThere(data)) {
        Resources_UpdateOldResourceTime(data);
    } else if (TObject3DS* o3d =
                   Object3D_CreateFromStream(Allocator::currentAlloc, data->data.get(), nullptr, data->dataSize)) {
        // The client word carries the 3-D object to Update, which makes the instance from it, and
        // to FreeBallResource, which frees it.
        data->clientWord = AddrOf(o3d);
        data->releaseHook = &FEEraModeBall::FreeBallResource;
        Resources_Add(data);
    } else {
        Diag_Printf("era ball: \"TEO \" resource %u is not a 3-D object; refused", data->subId);
        // Refused data never reaches the resource list, so it is freed here.
        gGolfAllocator.Free(data, 0);
    }
    // One chunk is all a request needs, so the rest of the file is not read.
    Stream_StopLoading();
}

}  // namespace

FEEraModeBall::FEEraModeBall() = default;

FEEraModeBall::~FEEraModeBall() {
    if (object) Object_Destroy(object);
    object = nullptr;
}

FEEraModeBall* FEEraModeBallMgr() { return FEEraModeBall::GetSingletonPtr(); }

void FEEraModeBall::FreeBallResource(TStreamData* r) {
    auto* o3d = PtrOf<TObject3DS>(r->clientWord);
    if (!o3d) return;
    OL_vFreeObject(o3d->spOLObject);
    gGolfAllocator.Free(o3d, 0);
}

void FEEraModeBall::DeleteBall() {
    if (!object) return;
    if (TStreamData* r = Resources_Get(kTEO, wantedId)) Resources_Del(r);
    Object_Destroy(object);
    object = nullptr;
}

void FEEraModeBall::RequestBall(uint32_t id) {
    // DeleteBall finds the old resource through wantedId, so it has to run before the new id is
    // stored.
    DeleteBall();
    wantedId = id;
    if (loading) {
        Stream_LoadResource(0, 0);
        loadRequested = 0;
    } else {
        loadRequested = 1;
    }
}

bool FEEraModeBall::Update() {
    // While the stream reports a non-zero status the request stays pending and is tried again on
    // the next Update.
    if (loadRequested && !Stream_GetStreamStatus(nullptr, nullptr, nullptr)) {
        Stream_RegisterGlobalChunkChecker(&OnlyWantedBall);
        Stream_RegisterLoadChunkCallback(kTEO, &LoadBall, nullptr);
        streamFile = Stream_OpenStreamFile(kGlobalCharacterFile);
        loading = 1;
        loadRequested = 0;
    }
    if (loading && !Stream_Progress()) {
        Stream_CloseStreamFile(streamFile);
        streamFile = -1;
        loading = 0;
        Stream_UnregisterLoadChunkCallback(kTEO);
        Stream_UnregisterGlobalChunkChecker();
        if (object) {
            if (TStreamData* r = Resources_Get(kTEO, wantedId)) Resources_Del(r);
            Object_Destroy(object);
            object = nullptr;
        }
        // The lookup finds nothing if the chunk was missing or refused; object then stays null and
        // the load still counts as finished.
        if (TStreamData* r = Resources_Get(kTEO, wantedId)) {
            if (auto* o3d = PtrOf<TObject3DS>(r->clientWord)) object = Object_Create(o3d);
        }
    }
    return loadRequested || loading;
}

bool FEEraModeBall_Update() {
    FEEraModeBall* m = FEEraModeBallMgr();
    return m && m->Update();
}
