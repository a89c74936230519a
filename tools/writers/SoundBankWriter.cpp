// Sound-bank writer, the ADPCM encoder and the bank manifest.
#include "tools/writers/SoundBankWriter.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/base/Endian.h"

namespace {

// Turns a text manifest, with its WAV files and generated sines, into patches of timbres, and
// writes patches as one big-endian sound bank. SoundManifestParse fills the patches, and
// SoundBankWrite checks them and lays them out as tag lists followed by sample data. ADPCM timbres
// pass through SoundAdpcmEncode, which shares its results across calls and threads through a cache
// guarded by a mutex. Places that are not known while the tags are written hold zeros at first,
// and are filled in once the sizes before them are settled. Encoder and decoder use the same
// DecodeNibble, so the encoder measures its error against what a decoder will really produce.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// Overwrites four bytes that are already in v, so the placeholder must have been written first;
// the vector does not grow.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    StoreBig<uint32_t>(v.data() + at, x);
}

int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Rebuilds one sample from the step n and the two decoded samples before it, h1 being the newer.
// The coefficients are fixed point with 2048 as 1.0, and adding 1024 rounds before the shift by
// 11. With pair 1 (2048, 0), n = 3, scale = 2 and h1 = 100 the sum is 24576 + 204800 + 1024 =
// 230400, which gives 112: the step of 12 on top of 100.
int16_t DecodeNibble(int n, int pair, int scale, int16_t h1, int16_t h2) {
    const int64_t acc = int64_t{n} * (int64_t{1} << scale) * 2048 + int64_t{kSoundAdpcmCoefs[2 * pair]} * h1 +
                        int64_t{kSoundAdpcmCoefs[2 * pair + 1]} * h2 + 1024;
    return Clamp16(acc >> 11);
}

// Where a sample's data goes once the header size is known: the patch, the byte of its offset tags.
struct Fixup {
    // Index of the patch; its start in the bank is only known after all patches have been built.
    size_t patch;
    // For each channel, where the four-byte value of its offset tag lies, counted from the start
    // of the patch and not of the bank.
    size_t tagData[6];
    int channels;
    size_t sample;  // index into the bank's sample blocks
};

}  // namespace

// Eight pairs of predictor weights, for the previous sample and the one before it. A frame header
// names a pair by its index, so the order is part of the encoded data. Pair 0 predicts nothing,
// and each frame can fall back on it when history does not help.
const int16_t kSoundAdpcmCoefs[16] = {0,    0,     2048, 0, 3840, -1792, 3072, -1024,
                                      4096, -2048, 1024, 0, 3584, -1536, 1536, -512};

// Writes tag, byte count, then the low `bytes` bytes of the value, high byte first; `bytes` must
// be 1 to 4. A rate of 32000 in three bytes becomes 00 7D 00, and -1 in one byte becomes FF. A
// value too large for its width loses its upper bits without an error.
void SoundTagValue(std::vector<uint8_t>& out, uint8_t tag, int32_t value, int bytes) {
    out.push_back(tag);
    out.push_back(static_cast<uint8_t>(bytes));
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

void SoundTagData(std::vector<uint8_t>& out, uint8_t tag, const uint8_t* data, size_t length) {
    out.push_back(tag);
    // A length byte of 255 announces a 32-bit length after it, so 254 is the longest block with a
    // short length and a block of exactly 255 bytes already takes the long form.
    if (length >= 255) {
        out.push_back(255);
        Put32(out, static_cast<uint32_t>(length));
    } else {
        out.push_back(static_cast<uint8_t>(length));
    }
    out.insert(out.end(), data, data + length);
}

namespace {

// Encodes frame by frame: 14 samples become 8 bytes, a header and 14 four-bit steps. Each frame
// takes the best of 8 pairs times 13 scales by squared error, given the history left by the frame
// before. The choice is made per frame and is not revisited for the sake of later ones.
SoundAdpcm EncodeAdpcm(const std::vector<int16_t>& pcm, int32_t loopStart) {
    SoundAdpcm a;
    std::memcpy(a.coef, kSoundAdpcmCoefs, sizeof a.coef);
    // Rounds up to whole frames: 15 samples take 2 frames and 16 bytes, with 13 zero samples
    // filling the second.
    const size_t frames = (pcm.size() + 13) / 14;
    a.bytes.assign(frames * 8, 0);
    int16_t h1 = 0, h2 = 0;
    std::vector<int16_t> decoded(frames * 14, 0);
    for (size_t f = 0; f < frames; ++f) {
        int16_t in[14];
        for (int i = 0; i < 14; ++i) {
            const size_t k = f * 14 + static_cast<size_t>(i);
            in[i] = k < pcm.size() ? pcm[k] : 0;
        }
        // The first candidate is bound to beat this, so the best values below are set for each
        // frame. Ties keep the earlier candidate, which makes a silent frame eight zero bytes.
        int64_t bestErr = INT64_MAX;
        int bestPair = 0, bestScale = 0;
        int bestN[14] = {};
        int16_t bestOut[14] = {};
        for (int pair = 0; pair < 8; ++pair) {
            for (int scale = 0; scale <= 12; ++scale) {
                // Each candidate starts again from the history of the previous frame and then
                // follows its own decoded output.
                int16_t p1 = h1, p2 = h2;
                int64_t err = 0;
                int n[14];
                int16_t out[14];
                // Gives up as soon as the error reaches the best so far. n and out may then be
                // partly unset, but the test after the loop fails in that case and they are not
                // copied.
                for (int i = 0; i < 14 && err < bestErr; ++i) {
                    const int64_t pred = int64_t{kSoundAdpcmCoefs[2 * pair]} * p1 +
                                         int64_t{kSoundAdpcmCoefs[2 * pair + 1]} * p2;
                    // Solves the decoder's formula for the step. For a sample of 500, a prediction
                    // of 400 and scale 4 this is 100 / 16 = 6.25, so q = 6, which decodes to 496.
                    const double want = (static_cast<double>(in[i]) * 2048.0 - static_cast<double>(pred)) /
                                        (2048.0 * static_cast<double>(int64_t{1} << scale));
                    int q = static_cast<int>(std::lround(want));
                    // A step is a signed four-bit number; clipping here leaves a large error at
                    // small scales, which steers the search to a larger one.
                    q = q < -8 ? -8 : q > 7 ? 7 : q;
                    // The rounding of the decoder can favour a neighbour of the nearest step.
                    int16_t best = DecodeNibble(q, pair, scale, p1, p2);
                    for (int d = -1; d <= 1; d += 2) {
                        const int alt = q + d;
                        if (alt < -8 || alt > 7) continue;
                        const int16_t s = DecodeNibble(alt, pair, scale, p1, p2);
                        if (std::abs(s - in[i]) < std::abs(best - in[i])) {
                            best = s;
                            q = alt;
                        }
                    }
                    n[i] = q;
                    out[i] = best;
                    // Summed in 64 bits, since the square of a full-range difference alone can
                    // exceed 32 bits.
                    err += int64_t{best - in[i]} * (best - in[i]);
                    p2 = p1;
                    p1 = best;
                }
                if (err < bestErr) {
                    bestErr = err;
                    bestPair = pair;
                    bestScale = scale;
                    std::memcpy(bestN, n, sizeof n);
                    std::memcpy(bestOut, out, sizeof out);
                }
            }
        }
        uint8_t* fr = &a.bytes[f * 8];
        // Header byte: the pair in the high four bits, the scale in the low four.
        fr[0] = static_cast<uint8_t>((bestPair << 4) | bestScale);
        for (int i = 0; i < 14; ++i) {
            // Keeps the two's complement of the step, so -3 is stored as 13. Even samples go in
            // the high half and must come first, because they assign the byte that the odd ones
            // then add to.
            const uint8_t nib = static_cast<uint8_t>(bestN[i] & 15);
            if (i & 1)
                fr[1 + i / 2] |= nib;
            else
                fr[1 + i / 2] = static_cast<uint8_t>(nib << 4);
            decoded[f * 14 + static_cast<size_t>(i)] = bestOut[i];
        }
        // The next frame predicts from decoded samples, not from the input; using the input would
        // let encoder and decoder drift apart.
        h1 = bestOut[13];
        h2 = bestOut[12];
    }
    a.predScale = frames ? a.bytes[0] : 0;
    if (loopStart >= 0 && static_cast<size_t>(loopStart) < frames * 14) {
        // To jump back to the loop start a decoder needs the header of the frame it lies in and
        // the two samples before it. For loopStart = 30 these are byte 16, the header of frame 2,
        // and decoded samples 29 and 28. Positions before the start of the sound count as 0.
        a.loopPredScale = a.bytes[static_cast<size_t>(loopStart) / 14 * 8];
        a.loopYn1 = loopStart >= 1 ? decoded[static_cast<size_t>(loopStart) - 1] : 0;
        a.loopYn2 = loopStart >= 2 ? decoded[static_cast<size_t>(loopStart) - 2] : 0;
    }
    return a;
}

}  // namespace

// Like the sound streams' encoder, this one searches every coefficient pair and scale of each frame; a
// process that builds the sample disc more than once gets each sound's encoding back from here, keyed by
// its samples and loop start, up to a bound on the samples held.
SoundAdpcm SoundAdpcmEncode(const std::vector<int16_t>& pcm, int32_t loopStart) {
    using Key = std::pair<std::vector<int16_t>, int32_t>;
    // Guards both the map and the sample count below.
    static std::mutex lock;
    static std::map<Key, SoundAdpcm> kept;
    static size_t keptSamples = 0;
    // 33,554,432 samples over all kept sounds. Nothing is dropped once the bound is reached: a
    // sound that no longer fits is simply encoded again on each call.
    constexpr size_t kMaxKeptSamples = size_t{32} << 20;
    Key key(pcm, loopStart);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = kept.find(key); it != kept.end()) return it->second;
    }
    // Runs without the lock so that other threads can encode or look up meanwhile. Two threads may
    // therefore encode the same sound at once, with equal results.
    SoundAdpcm a = EncodeAdpcm(pcm, loopStart);
    std::lock_guard<std::mutex> hold(lock);
    // emplace reports false when another thread has stored the same key in the meantime, and the
    // samples are then not counted a second time.
    if (keptSamples + pcm.size() <= kMaxKeptSamples && kept.emplace(std::move(key), a).second)
        keptSamples += pcm.size();
    return a;
}

// Reverses the encoder, stopping at `samples` or at the end of the data, whichever comes first.
// Bytes are taken to be whole 8-byte frames, as the encoder makes them. Passing the original
// length leaves off the zeros that filled the last frame.
std::vector<int16_t> SoundAdpcmDecode(const SoundAdpcm& a, size_t samples) {
    std::vector<int16_t> out;
    int16_t h1 = 0, h2 = 0;
    for (size_t k = 0; k < samples && k / 14 * 8 < a.bytes.size(); ++k) {
        const uint8_t* fr = &a.bytes[k / 14 * 8];
        const int i = static_cast<int>(k % 14);
        // Sample 20, for example, is number 6 of frame 1 and sits in the high half of byte 4 of
        // that frame.
        int n = (i & 1) ? (fr[1 + i / 2] & 15) : (fr[1 + i / 2] >> 4);
        // Restores the sign: 13 becomes -3 again.
        if (n >= 8) n -= 16;
        const int16_t s = DecodeNibble(n, (fr[0] >> 4) & 7, fr[0] & 15, h1, h2);
        out.push_back(s);
        h2 = h1;
        h1 = s;
    }
    return out;
}

// Layout: a 20-byte header, one 4-byte pointer per patch, the patches, then one sample block per
// timbre at multiples of 32. Patches are built first, as their sizes decide where all that follows
// goes. On bad input it returns an empty vector and sets *error if error is given.
std::vector<uint8_t> SoundBankWrite(const std::vector<SoundPatch>& patches, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::vector<uint8_t>{};
    };
    // The header holds the patch count in 16 bits.
    if (patches.size() > 0xFFFF) return fail("too many patches");
    std::vector<std::vector<uint8_t>> patchBytes;
    std::vector<std::vector<uint8_t>> samples;  // each sample's data, channels back to back
    std::vector<Fixup> fixups;
    for (size_t pi = 0; pi < patches.size(); ++pi) {
        const SoundPatch& patch = patches[pi];
        std::vector<uint8_t> p;
        if (patch.timbres.empty()) {
            // The empty entry keeps patchBytes in step with the patch numbers, on which the
            // pointer table and the fixups depend.
            patchBytes.push_back(p);
            continue;
        }
        if (patch.timbres.size() > 255) return fail("a patch has more than 255 timbres");
        p.push_back('P');
        p.push_back('T');
        p.push_back(static_cast<uint8_t>(patch.timbres.size()));
        p.push_back(0);
        std::vector<std::pair<size_t, size_t>> envelopeRefs;  // tag-25 data position, timbre index
        for (size_t ti = 0; ti < patch.timbres.size(); ++ti) {
            const SoundTimbre& t = patch.timbres[ti];
            const int channels = static_cast<int>(t.channels.size());
            if (channels < 1 || channels > 6) return fail("a timbre needs 1 to 6 channels");
            const size_t frames = t.channels[0].size();
            if (frames == 0) return fail("a timbre has no samples");
            for (const auto& c : t.channels)
                if (c.size() != frames) return fail("a timbre's channels differ in length");
            // A negative length means no loop. Otherwise the loop must not be empty and must end
            // within the samples: with 100 frames, start 40 and length 60 just fits.
            if (t.loopLength >= 0 &&
                (t.loopStart < 0 || static_cast<size_t>(t.loopStart) >= frames || t.loopLength == 0 ||
                 static_cast<size_t>(t.loopStart + t.loopLength) > frames))
                return fail("a timbre's loop lies outside its samples");
            // Stages count from 0; a negative release stage passes. Without an envelope the value
            // is not checked.
            if (!t.envelope.empty() && (t.releaseStage >= static_cast<int>(t.envelope.size())))
                return fail("a timbre's release stage lies past its envelope");
            SoundTagValue(p, 1, t.velLow, 1);
            SoundTagValue(p, 2, t.velHigh, 1);
            SoundTagValue(p, 3, t.keyLow, 1);
            SoundTagValue(p, 4, t.keyHigh, 1);
            SoundTagValue(p, 6, t.priority, 1);
            SoundTagValue(p, 7, t.root, 1);
            SoundTagValue(p, 8, t.releaseStage, 1);
            SoundTagValue(p, 12, t.pan, 1);
            SoundTagValue(p, 14, t.volume, 1);
            SoundTagValue(p, 16, t.detune, 2);
            if (!t.envelope.empty()) {
                SoundTagValue(p, 9, static_cast<int32_t>(t.envelope.size()), 1);
                // Placeholder for the distance to the envelope table, which is written after the
                // last timbre of the patch.
                SoundTagValue(p, 25, 0, 4);
                envelopeRefs.emplace_back(p.size() - 4, ti);
            }
            for (const auto& u : t.userData) SoundTagData(p, 20, u.data(), u.size());
            SoundTagValue(p, 130, channels, 1);
            SoundTagValue(p, 132, static_cast<int32_t>(t.rate), 3);
            SoundTagValue(p, 133, static_cast<int32_t>(frames), 4);
            SoundTagValue(p, 134, t.loopStart, 4);
            SoundTagValue(p, 135, t.loopLength, 4);
            SoundTagValue(p, 140, t.renderMode, 3);
            SoundTagValue(p, 160, t.format, 1);
            SoundTagValue(p, 138, 0, 4);
            // The tag numbers of channels 0 to 5 do not run in sequence, hence the tables. Their
            // length is why a timbre may have at most 6 channels.
            static const uint8_t kOffsetTag[6] = {136, 137, 148, 149, 162, 163};
            static const uint8_t kDecoderTag[6] = {143, 144, 145, 171, 172, 173};
            static const uint8_t kLoopTag[6] = {141, 142, 139, 168, 169, 170};
            // Takes the index that this timbre's data will get when it is pushed at the end of the
            // loop, so nothing may be added to samples in between.
            Fixup fx{pi, {}, channels, samples.size()};
            std::vector<uint8_t> data;
            // Bytes per channel: 15 frames take 16 bytes as ADPCM and 30 as PCM.
            const size_t stride = t.format == kSoundAdpcm ? (frames + 13) / 14 * 8 : frames * 2;
            for (int c = 0; c < channels; ++c) {
                SoundTagValue(p, kOffsetTag[c], 0, 4);
                fx.tagData[c] = p.size() - 4;
                if (t.format == kSoundAdpcm) {
                    // Each channel is encoded on its own, with its own history, but all share the
                    // timbre's loop start.
                    const SoundAdpcm a = SoundAdpcmEncode(t.channels[static_cast<size_t>(c)], t.loopStart);
                    // A block of 40 bytes: the 16 coefficients, then four 16-bit words of which
                    // the second is the header of the first frame.
                    std::vector<uint8_t> dec;
                    for (int16_t k : a.coef) Put16(dec, static_cast<uint16_t>(k));
                    Put16(dec, 0);  // gain
                    Put16(dec, a.predScale);
                    Put16(dec, 0);
                    Put16(dec, 0);
                    SoundTagData(p, kDecoderTag[c], dec.data(), dec.size());
                    // The state for re-entering the loop is only written for a timbre that loops.
                    if (t.loopLength >= 0) {
                        std::vector<uint8_t> loop;
                        Put16(loop, a.loopPredScale);
                        Put16(loop, static_cast<uint16_t>(a.loopYn1));
                        Put16(loop, static_cast<uint16_t>(a.loopYn2));
                        SoundTagData(p, kLoopTag[c], loop.data(), loop.size());
                    }
                    data.insert(data.end(), a.bytes.begin(), a.bytes.end());
                } else if (t.format == kSoundPcm16) {
                    for (int16_t s : t.channels[static_cast<size_t>(c)])
                        Put16(data, static_cast<uint16_t>(s));
                } else {
                    return fail("only 16-bit PCM and DSP ADPCM can be written");
                }
                // Makes the channel end at a multiple of the stride; the last step of the bank
                // relies on this when it divides a block evenly among its channels.
                data.resize(stride * static_cast<size_t>(c + 1), 0);
            }
            // Copied as they stand, so they must already be complete tags; they have to come
            // before the end mark.
            p.insert(p.end(), t.extraTags.begin(), t.extraTags.end());
            // 254 closes a timbre that has another after it, 255 closes the last one.
            p.push_back(ti + 1 < patch.timbres.size() ? 254 : 255);
            fixups.push_back(fx);
            samples.push_back(std::move(data));
        }
        for (const auto& [at, ti] : envelopeRefs) {
            while (p.size() % 4) p.push_back(0);
            // The distance counts from the placeholder itself: a value at 50 with its table at 120
            // gets 70. Padding comes first, because it moves the table.
            Set32(p, at, static_cast<uint32_t>(p.size() - at));
            for (const auto& [dur, level] : patch.timbres[ti].envelope) {
                Put32(p, static_cast<uint32_t>(dur));
                Put32(p, static_cast<uint32_t>(level));
            }
        }
        while (p.size() % 4) p.push_back(0);
        // Every patch that is not empty has been padded to a multiple of 4. As the header and
        // pointers also take a multiple of 4, the envelope tables stay aligned in the finished
        // bank.
        patchBytes.push_back(std::move(p));
    }

    const uint32_t fixed = 20 + 4 * static_cast<uint32_t>(patches.size());
    uint32_t patchesSize = 0;
    for (const auto& p : patchBytes) patchesSize += static_cast<uint32_t>(p.size());
    std::vector<uint8_t> bank;
    bank.push_back('B');
    bank.push_back('K');
    Put16(bank, 5);
    Put16(bank, 0);
    Put16(bank, static_cast<uint16_t>(patches.size()));
    Put32(bank, fixed);
    Put32(bank, patchesSize);
    Put32(bank, 0);
    std::vector<size_t> patchAt;
    uint32_t at = fixed;
    for (size_t i = 0; i < patchBytes.size(); ++i) {
        const uint32_t pos = 20 + 4 * static_cast<uint32_t>(i);
        // Pointers count from their own position. With two patches the first pointer, at 20, holds
        // 8; if that patch has 100 bytes, the second pointer, at 24, holds 104. A real distance is
        // at least 4, so 0 is free to mark an empty patch.
        Put32(bank, patchBytes[i].empty() ? 0 : at - pos);
        patchAt.push_back(at);
        at += static_cast<uint32_t>(patchBytes[i].size());
    }
    for (const auto& p : patchBytes) bank.insert(bank.end(), p.begin(), p.end());
    std::vector<size_t> sampleAt;
    for (const auto& s : samples) {
        while (bank.size() % 32) bank.push_back(0);
        sampleAt.push_back(bank.size());
        bank.insert(bank.end(), s.begin(), s.end());
    }
    while (bank.size() % 32) bank.push_back(0);
    // Sample offsets count from the start of the bank, unlike the pointers. A two-channel block of
    // 32 bytes at 160 gives 160 and 176.
    for (const Fixup& fx : fixups) {
        const size_t stride = samples[fx.sample].size() / static_cast<size_t>(fx.channels);
        for (int c = 0; c < fx.channels; ++c)
            Set32(bank, patchAt[fx.patch] + fx.tagData[c],
                  static_cast<uint32_t>(sampleAt[fx.sample] + stride * static_cast<size_t>(c)));
    }
    return bank;
}

// ---- WAV input and the manifest
// ------------------------------------------------------------------------------

bool SoundReadWav(const std::string& path, std::vector<std::vector<int16_t>>* channels, uint32_t* rate,
                  std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        *error = path + " is not a WAV file";
        return false;
    }
    int nch = 0, bits = 0;
    // Walks the chunks, each an 8-byte header and its data, and skips the kinds it does not need.
    // It returns at the first data chunk.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t len = LoadLittle<uint32_t>(b.data() + at + 4);
        const uint8_t* d = b.data() + at + 8;
        // A chunk that claims more bytes than remain ends the search; the loop condition keeps the
        // subtraction from going below zero.
        if (len > b.size() - at - 8) break;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && len >= 16) {
            nch = LoadLittle<uint16_t>(d + 2);
            *rate = LoadLittle<uint32_t>(d + 4);
            bits = LoadLittle<uint16_t>(d + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // bits and nch are still 0 if no format chunk has come before the data, so such a file
            // is refused here too.
            if (bits != 16 || nch < 1 || nch > 6) {
                *error = path + ": only 16-bit PCM with 1 to 6 channels is read";
                return false;
            }
            // Bytes that do not fill a whole frame are left out: 10 bytes of stereo give 2 frames.
            // The loop below then splits the interleaved samples by channel.
            const size_t frames = len / (2u * static_cast<uint32_t>(nch));
            channels->assign(static_cast<size_t>(nch), std::vector<int16_t>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < nch; ++c)
                    (*channels)[static_cast<size_t>(c)][i] = static_cast<int16_t>(LoadLittle<uint16_t>(
                        d + 2 * (i * static_cast<size_t>(nch) + static_cast<size_t>(c))));
            return true;
        }
        // Chunks start at even positions, so an odd length is followed by one filler byte: a
        // length of 5 moves on by 14.
        at += 8 + len + (len & 1);
    }
    *error = path + " has no 16-bit PCM data";
    return false;
}

// Reads one command per line and appends to *patches, so a failure leaves the patches read before
// it in place. Syntax and a few ranges are checked here; whether loops and envelopes fit together
// is left to SoundBankWrite.
bool SoundManifestParse(const std::string& text, const std::string& baseDir, std::vector<SoundPatch>* patches,
                        std::string* error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        // Cuts the comment wherever the mark stands, so a file name cannot contain one. Words are
        // split at blanks, which rules those out of file names as well.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd)) continue;
        if (cmd == "patch") {
            patches->emplace_back();
            continue;
        }
        // Has the same effect as "patch": a patch without timbres is written as an empty one.
        if (cmd == "empty") {
            patches->emplace_back();
            continue;
        }
        if (cmd != "timbre") return fail("unknown line '" + cmd + "' (patch, empty or timbre)");
        if (patches->empty()) return fail("a timbre before the first patch");
        std::string source;
        if (!(words >> source)) return fail("a timbre needs a source (sine:HZ:SECONDS or a WAV file)");
        SoundTimbre t;
        if (source.rfind("sine:", 0) == 0) {
            double hz = 0, seconds = 0;
            if (std::sscanf(source.c_str(), "sine:%lf:%lf", &hz, &seconds) != 2 || hz <= 0 || seconds <= 0 ||
                seconds > 60)
                return fail("bad sine source '" + source + "'");
            // Half a second gives 16000 samples. A time too short for one sample gives none, which
            // SoundBankWrite later refuses.
            const size_t n = static_cast<size_t>(seconds * 32000.0);
            std::vector<int16_t> s(n);
            for (size_t i = 0; i < n; ++i)
                s[i] = static_cast<int16_t>(std::lround(
                    16000.0 * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(i) / 32000.0)));
            t.channels.push_back(std::move(s));
            t.rate = 32000;
        } else {
            const std::string path =
                source.front() == '/' || baseDir.empty() ? source : baseDir + "/" + source;
            // Collected separately so that fail can put the line number in front; fail writes to
            // *error itself.
            std::string why;
            if (!SoundReadWav(path, &t.channels, &t.rate, &why)) return fail(why);
        }
        std::string kv;
        while (words >> kv) {
            // Splits at the first equals sign. Keys may come in any order, and a repeated key
            // replaces the earlier value, except that envelope adds its stages to those already
            // there.
            const size_t eq = kv.find('=');
            if (eq == std::string::npos) return fail("expected KEY=VALUE, got '" + kv + "'");
            const std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
            int a = 0, b = 0;
            if (k == "format") {
                if (v == "pcm16")
                    t.format = kSoundPcm16;
                else if (v == "adpcm")
                    t.format = kSoundAdpcm;
                else
                    return fail("format is pcm16 or adpcm");
            } else if (k == "key" || k == "velocity") {
                if (std::sscanf(v.c_str(), "%d-%d", &a, &b) != 2 || a < 0 || b > 127 || a > b)
                    return fail(k + " takes LOW-HIGH within 0..127");
                (k == "key" ? t.keyLow : t.velLow) = a;
                (k == "key" ? t.keyHigh : t.velHigh) = b;
            } else if (k == "loop") {
                // Only the form is checked at this point; the bounds depend on the sample count
                // and are tested when the bank is written.
                if (std::sscanf(v.c_str(), "%d,%d", &a, &b) != 2)
                    return fail("loop takes START,LENGTH in frames");
                t.loopStart = a;
                t.loopLength = b;
            } else if (k == "envelope") {
                std::istringstream st(v);
                std::string stage;
                // "10:127/50:0" gives the two stages (10, 127) and (50, 0).
                while (std::getline(st, stage, '/')) {
                    if (std::sscanf(stage.c_str(), "%d:%d", &a, &b) != 2)
                        return fail("envelope takes TICKS:LEVEL/...");
                    t.envelope.emplace_back(a, b);
                }
            } else {
                char* end = nullptr;
                const long n = std::strtol(v.c_str(), &end, 10);
                // The number is checked before the key, so an unknown key with a text value is
                // reported as needing a number. Trailing characters, as in "12x", are refused.
                if (!end || *end) return fail("'" + k + "' takes a number");
                if (k == "root")
                    t.root = static_cast<int>(n);
                else if (k == "volume")
                    t.volume = static_cast<int>(n);
                else if (k == "pan")
                    t.pan = static_cast<int>(n);
                else if (k == "priority")
                    t.priority = static_cast<int>(n);
                else if (k == "detune")
                    t.detune = static_cast<int>(n);
                else if (k == "release")
                    t.releaseStage = static_cast<int>(n);
                else
                    return fail("unknown key '" + k + "'");
            }
        }
        // Reached only when the whole line was good, so a faulty timbre is not added to its patch.
        patches->back().timbres.push_back(std::move(t));
    }
    return true;
}
