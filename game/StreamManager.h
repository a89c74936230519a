// Stream managers: one per loading phase, each knowing the phase's stream files and the chunk clients
// of the modules that take data from them, reached by phase number through the static facade
// StreamManager.
//
// A phase names its files, registers its clients, streams the files to the end (a loading screen runs
// while the in-game, club-house, front-end and hole files load) and unregisters the clients again. The
// managers hold file lists only; the loaded data belongs to the clients that received it. Everything
// runs on the main thread; StreamFiles blocks it until the phase's files are in.
#pragma once

#include <cstdint>

#include "core/UStream.h"

// The loading phases, by the number stored and passed for them.
enum StreamFileType : int32_t {
    STREAMFILE_INGAME = 0,    // a round's global in-game data
    STREAMFILE_FRONTEND = 1,  // the front end
    STREAMFILE_CRAC = 2,      // the club house (course customisation)
    STREAMFILE_RESERVED = 3,  // no phase; its manager does nothing
    STREAMFILE_FECHAR = 4,    // one golfer shown in the front end
    STREAMFILE_GLOBALS = 5,   // the run-long global data
    STREAMFILE_STARTUP = 6,   // start-up
    STREAMFILE_HOLE = 7,      // one hole; between hole loads also the character streaming's scratch list
    STREAMFILE_NUM_TYPES = 8,
};

// The fixed stream files.
extern const char* const GS_DEFAULT_GLOBAL_DATA_STREAM_FILENAME_GAME;   // "data/StmFiles/LoadOnce.gcb"
extern const char* const GS_DEFAULT_STARTUP_DATA_STREAM_FILENAME_GAME;  // "data/StmFiles/startup.gcb"
extern const char* const GS_DEFAULT_GLOBALCHAR_DATA_STREAM_FILENAME_FE; // "data/StmFiles/FEChar.gcb"
extern const char* const GS_DEFAULT_GLOBALANIM_DATA_STREAM_FILENAME_FE; // "data/StmFiles/GlbAnmFE.gcb"

// The base of the eight managers. Base behaviour: no set-up, no clients, streaming without a loading
// screen (open the list, progress until done, close).
class StreamManagerBase {
public:
    StreamManagerBase();
    virtual ~StreamManagerBase();
    virtual void SetupFileStream();
    virtual void RegisterStreamClients();
    virtual void UnregisterStreamClients();
    virtual void StreamFiles();

    // Opens the list, keeps the handle and returns it; a refusal (negative) is reported here.
    int32_t OpenList();

    StreamFileListS mFileList;  // the managers set count, names and the two callbacks per file
    int32_t mHandle;            // the handle of the last opening; not cleared on closing
};

class StreamManagerIngame : public StreamManagerBase {
public:
    void SetupFileStream() override;
    void RegisterStreamClients() override;
    void UnregisterStreamClients() override;
    void StreamFiles() override;  // with the ball loading screen
    static void BeginStreamCallbackIGChar(int32_t);
    static void EndStreamCallbackIGChar(int32_t);
};

class StreamManagerFrontend : public StreamManagerBase {
public:
    void SetupFileStream() override;  // appends the language's front-end file (does not empty the list)
    void RegisterStreamClients() override;
    void UnregisterStreamClients() override;
    void StreamFiles() override;  // with the front-end loading screen unless the front end suppresses it
    static void BeginStreamCallback(int32_t);
    static void EndStreamCallback(int32_t);
};

class StreamManagerCRAC : public StreamManagerBase {
public:
    void SetupFileStream() override;
    void RegisterStreamClients() override;
    void UnregisterStreamClients() override;
    void StreamFiles() override;  // with the ball loading screen
};

class StreamManagerReserved : public StreamManagerBase {
public:
    void RegisterStreamClients() override {}
    void UnregisterStreamClients() override {}
    void StreamFiles() override {}
};

class StreamManagerFEChar : public StreamManagerBase {
public:
    void SetupFileStream() override;
    static void BeginStreamCallback(int32_t);
    static void EndStreamCallback(int32_t);
    // The golfer the front end wants streamed, set by the character viewer; only the model is used.
    static int32_t mModelID;
    static int32_t mTextureID;
};

class StreamManagerGlobals : public StreamManagerBase {
public:
    void RegisterStreamClients() override;
    void UnregisterStreamClients() override;
    static void BeginStreamCallback(int32_t);
    static void EndStreamCallback(int32_t);
};

class StreamManagerStartup : public StreamManagerBase {
public:
    void RegisterStreamClients() override;
    void UnregisterStreamClients() override;
};

class StreamManagerHole : public StreamManagerBase {
public:
    void RegisterStreamClients() override;
    void UnregisterStreamClients() override;
    void StreamFiles() override;  // builds its own list; the between-holes scorecard is the loading screen
    static void BeginStreamCallback(int32_t);
    static void EndStreamCallback(int32_t);
};

// "data/<course dir>/<hole dir>/hole.hog" of the current course and hole, bounded to size bytes.
void GetHoleFileName(char* out, uint32_t size);

// The facade. Every operation on a type outside 0-7 or whose manager could not be made does nothing
// (and answers -1 or false).
class StreamManager {
public:
    // Makes the eight managers and fills the front-end, globals and start-up lists.
    static void InitOnce();
    // Destroys every manager that exists, in type order.
    static void CloseOnce();

    static void SetupFileStream(int32_t type);
    static void RegisterStreamClients(int32_t type);
    static void UnregisterStreamClients(int32_t type);
    // Returns when every file of the list has been read to the end (or the opening was refused).
    static void StreamFiles(int32_t type);

    // Appends a file (name bounded to 127 characters) with its callbacks (either may be null).
    // Refuses a 17th file with a diagnostic and answers false.
    static bool AddStreamFileName(int32_t type, const char* name, TStreamFileCallback begin,
                                  TStreamFileCallback end);
    static void ClearStreamFileNames(int32_t type);
    // Opens the list, keeps the handle in the manager and returns it (negative: refused).
    static int32_t OpenStreamFiles(int32_t type);
    static void CloseStreamFiles(int32_t type);

    // The manager of a type, or null.
    static StreamManagerBase* GetManager(int32_t type);

    static void BeginStreamCallbackUI(int32_t);
    static void EndStreamCallbackUI(int32_t);

    static StreamManagerBase* mStreamManagers[STREAMFILE_NUM_TYPES];
};
