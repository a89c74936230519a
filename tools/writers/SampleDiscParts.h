// The parts of the sample disc made apart from its file layout: the drawn objects (ball, tee, divots,
// pitch mark, animal, sky domes) and the camera tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace sampledisc {

// A prelit, untextured object block: the element's triangle strips over its own positions and colours.
struct Mesh {
    std::vector<float> xyz;
    std::vector<uint32_t> rgba;  // 0xRRGGBBAA, one per position
    std::vector<std::vector<uint16_t>> strips;
    bool noFog = false;
    uint16_t Add(float x, float y, float z, uint32_t colour);
};
std::vector<uint8_t> MeshObject(const Mesh& mesh);

// The drawn objects of a round: the ball's two parts (20000, 20001), the tee (10004), the divot (10002),
// the divot hole (10001), the pitch mark (10005), the course's animal (10100) and the boost display's
// spin arrows (10003 a player's, 10023 the overall one), as "TEO " chunks.
std::vector<gcb::ClientChunk> RoundObjects();

// A sky dome ("SKYD" data) over the course, seen from inside: its colour rising from `horizon` to
// `zenith` (0xRRGGBB), not fogged, in both windings.
std::vector<uint8_t> SkyDomeObject(uint32_t horizon, uint32_t zenith);

// The camera tables of data/cameras.txt: the in-game chunks ("CAMV", "CAML", "CAMS", "CAMA", "CAMT"), or
// with `frontEnd` the front end's ("CAMV", "CAML", "CAMN").
bool CameraTables(const std::string& dataDir, bool frontEnd, std::vector<gcb::ClientChunk>* out,
                  std::string* error);

// The in-round movies (data/movies/round/*.zfx, in name order), each compiled into a movie container chunk
// for the in-round stream files.
bool RoundMovies(const std::string& dataDir, std::vector<gcb::ClientChunk>* into, std::string* error);
// The front end's movie stream: the movies of data/movies/*.zfx (in name order) packed one to a block
// into "FEStrm.gcb", and its table of contents as a container titled "fetoc" (a 'zfxf' chunk for an
// early stream).
// The front end's full-screen videos: the maker's logo (narrow and wide), the trailer and the 18 lesson
// videos, each also with its French form ("_fr"), as {path on the disc, movie file}. Each is a second of
// flat colour blocks, its own colours, with a bar that crosses it.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FrontEndVideos();
// The star challenge's introduction ("kcintro", and "kcintro_fr"), played before a profile's first visit to
// the board: a chequered board of cells lit one diagonal after another until the whole board shines, two
// seconds at 25 frames a second, as {path on the disc, movie file}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> StarChallengeVideos();

bool FrontEndMovies(const std::string& dataDir, std::vector<uint8_t>* stream, gcb::ClientChunk* toc,
                    std::string* error);

// The golfers made by code: a model file's chunks (file number `file` of "data/Char/Chars/%02dchar.gcb",
// model file - 1): the male and female body models 23 and 24 as 'CHR ' chunks of those sub-ids, and for
// a roster model (0 to 22) a small head model of its own; and the global character file's chunks: the
// flag ('SKLO'), the club set ('CLB '), the prop ('PROP'), the mouth table ('CrMA') and the time-of-day
// table ('CHTI').
// The global file also holds the era balls ("TEO " 20100 to 20105).
std::vector<gcb::ClientChunk> GolferModel(int32_t file);
std::vector<gcb::ClientChunk> GlobalCharacters();
// The front end's club set ('CLB ', the set of the global character file), held by its front-end file:
// the front-end golfer takes it as it loads.
gcb::ClientChunk FrontEndClubs();
// The front end's ball objects: the ball's two halves ("TEO " 20000, 20001) and its logo decal (10030).
std::vector<gcb::ClientChunk> FrontEndObjects();
// The front end's golfer files (file number `file` of "data/Char/FEChars/%02dcharfe.gcb" and
// "data/Char/FEChrSal/%02dsalfe.gcb", model file - 1): for the created golfers 23 and 24 the writers'
// male or female golfer as a 'CHR ' chunk of that sub-id, and its idle library ('CSAL': the idles of
// kinds 1, 7, 8 and 11, clips embedded, for the clubs the viewer holds); any other file is empty.
std::vector<gcb::ClientChunk> FrontEndGolferModel(int32_t file);
std::vector<gcb::ClientChunk> FrontEndGolferIdles(int32_t file);
// The texels of the golfers' and heads' textures: each model's and head's texture data file.
// The created golfer's geometry file of file number 24 or 25 (models 23 and 24), empty for others.
std::vector<uint8_t> CreatedGolferGeometry(int32_t file);
std::vector<uint8_t> GolferTextureData();

}  // namespace sampledisc
