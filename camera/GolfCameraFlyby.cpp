// The fly-by routes: the linking of the loaded fly-by points into up to ten routes (next and previous
// links from the points' own and next numbers, each route's first point, each segment's spline length
// and each route's total), done the first time a route is needed after a hole's points are loaded.
#include "camera/CamUtils.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "platform/base/Diag.h"

namespace {

constexpr int8_t kExplicitEnd = -99;

int32_t RouteOf(const CameraChainLink* link) {
    if (!link || !link->m_pScript) return -1;
    const int32_t route = static_cast<int32_t>(link->m_pScript->m_Flags);
    return route >= 0 && route < kMaxFlybyRoutes ? route : -1;
}

}  // namespace

void GolfCamera_LinkFlybyRoutes() {
    StaticCamManager_t* m = gStaticCamManager;
    if (!m) return;
    int32_t n = m->m_NumFlybyCams;
    if (n < 0) n = 0;
    if (n > kMaxFlybyCams) n = kMaxFlybyCams;
    CameraChainLink* links = m->m_FlybyLinks;
    bool ended[kMaxFlybyRoutes] = {};

    // Next links: the first point whose own number is this point's next number.
    for (int32_t i = 0; i < n; ++i) {
        links[i].m_pNext = nullptr;
        for (int32_t j = 0; j < n; ++j)
            if (m->m_FlybyPrev[j] == m->m_FlybyNext[i]) {
                links[i].m_pNext = &links[j];
                break;
            }
        const int32_t route = RouteOf(&links[i]);
        if (!links[i].m_pNext && m->m_FlybyNext[i] == kExplicitEnd && route >= 0) ended[route] = true;
    }
    // Previous links: the first point of the same route whose next link is this point.
    for (int32_t i = 0; i < n; ++i) {
        CameraChainLink* prev = nullptr;
        for (int32_t j = 0; j < n && !prev; ++j)
            if (links[j].m_pNext == &links[i] && RouteOf(&links[j]) == RouteOf(&links[i])) prev = &links[j];
        links[i].m_pPrev = prev;
        links[i].m_bHasPrev = prev ? 1 : 0;
    }
    // Route starts; the points of an explicitly ended route do not show the golfer.
    for (int32_t r = 0; r < kMaxFlybyRoutes; ++r) {
        m->m_pFlybyRouteStart[r] = nullptr;
        m->m_FlybyRouteLength[r] = 0.0f;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t route = RouteOf(&links[i]);
        if (route < 0) continue;
        if (links[i].m_ShotState == 0 && !links[i].m_bHasPrev && links[i].m_pNext &&
            !m->m_pFlybyRouteStart[route])
            m->m_pFlybyRouteStart[route] = &links[i];
        if (ended[route] && links[i].m_pScript) links[i].m_pScript->m_Flags61 = 0;
    }
    // Lengths: each segment's spline length over its neighbours, stored in the segment's first point. A
    // route whose points loop is walked no further than there are points.
    for (int32_t r = 0; r < kMaxFlybyRoutes; ++r) {
        CameraChainLink* p1 = m->m_pFlybyRouteStart[r];
        if (!p1) continue;
        float total = 0.0f;
        for (int32_t step = 0;; ++step) {
            CameraChainLink* p2 = p1->m_pNext;
            if (!p2 || RouteOf(p2) != r) {
                p1->m_Param = 0.0f;
                break;
            }
            if (step >= kMaxFlybyCams) {
                Diag_Printf("GolfCamera: fly-by route %d loops; its length stops after %d points",
                            static_cast<int>(r), static_cast<int>(kMaxFlybyCams));
                break;
            }
            CameraChainLink* p0 = p1->m_pPrev ? p1->m_pPrev : p1;
            CameraChainLink* p3 = p2->m_pNext && RouteOf(p2->m_pNext) == r ? p2->m_pNext : p2;
            const float length = CamScript_fGetDistanceBetweenSplinePoints(
                p0->m_pScript->m_Position, p1->m_pScript->m_Position, p2->m_pScript->m_Position,
                p3->m_pScript->m_Position);
            p1->m_Param = length;
            total += length;
            p1 = p2;
        }
        m->m_FlybyRouteLength[r] = total;
    }
    m->m_bFlyby = 1;
}
