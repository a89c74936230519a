// The front end opened headless as the game opens it, for the tool commands that run front-end frames:
// the virtual clock, a PAL field, the disc folder as the disc, the game's run-long start-up and global
// data, then the front end's own start.
#pragma once

#include <string>

struct FE_sCharRenderMgr;

// The golfer viewer of the opened front end; null (with a message naming `command` on standard error)
// when the disc folder cannot be used or the front end has no viewer.
FE_sCharRenderMgr* FeOpenHeadless(const std::string& disc, const char* command);
