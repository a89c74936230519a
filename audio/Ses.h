// Sound sessions: the audio stream-file header that the data-stream loader hands over.
#pragma once

struct TStreamData;

// Takes a loaded 'astm' chunk; the caller frees the chunk right after the call.
// INTERIM: the audio driver's sessions are not built; the header is not kept.
void Ses_ProcessStreamFileHdr(TStreamData* chunk);
