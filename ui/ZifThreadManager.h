// The per-frame callbacks of the UI screens.
#pragma once

class ZifThreadManager {
public:
    static ZifThreadManager* GetManager();
    // Runs every registered per-frame callback once.
    static void UpdateThread(ZifThreadManager* manager);
};
