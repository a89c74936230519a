// The era-mode ball: one ball object streamed on request from the global character stream file for the
// front end's ball display.
#pragma once

#include <cstdint>

#include "game/Singleton.h"

struct TObjectS;
struct TStreamData;

class FEEraModeBall : public Singleton<FEEraModeBall> {
public:
    int32_t streamFile = -1;
    uint32_t wantedId = 0xFFFFFFFFu;
    TObjectS* object = nullptr;
    uint8_t loadRequested = 0;
    uint8_t loading = 0;

    FEEraModeBall();
    virtual ~FEEraModeBall();
    // One step of the load; true while a load is requested or running.
    bool Update();
    // Deletes the current object and its resource and asks for ball object `id`; while a load runs the
    // stream is told to load again so its checker sees the new id.
    void RequestBall(uint32_t id);
    // Deletes the object and the resource of the wanted id, if any.
    void DeleteBall();
    static void FreeBallResource(TStreamData* record);
};
FEEraModeBall* FEEraModeBallMgr();
bool FEEraModeBall_Update();
