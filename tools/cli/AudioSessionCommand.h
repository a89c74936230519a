// korvo-tool sound session and sound emitter (declared here, registered with the other sound commands).
#pragma once

#include <string>
#include <vector>

int RunAudioSession(const std::string& manifest, const std::string& out);

struct AudioEmitterArgs {
    std::vector<std::string> files;  // the GCB files, then the emitter's name, then the WAV file
    std::vector<std::string> local;
    int track = 0;
    int variation = -1;
    std::string request;  // MODE,PLAYLIST,ITEM
    int step = -1;
    bool on = false;
    std::string at = "0,0,1";
    double seconds = -1.0;
};
int RunAudioEmitter(const AudioEmitterArgs& a);
