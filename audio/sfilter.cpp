// The filter chain, the float-to-integer converter, the FIR8 high-pass, the RC low-pass, the resampler
// and the unpackers of stored data.
#include "audio/sfilter.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "audio/sbrev.h"
#include "audio/spktplay.h"
#include "platform/base/Endian.h"
#include "platform/base/FloatConv.h"

// ---- The chain
// --------------------------------------------------------------------------------------------------

void SFILTER_add(SFILTER** head, SFILTER* f) {
    // The filters pull: each stage above the unpacker gets its samples by calling next->process,
    // so the head of the list is the last stage to touch the sound. Adding priority 160 to a chain
    // of 80 and 240 stops the walk at 240 and links the new filter between the two.
    SFILTER* prev = nullptr;
    SFILTER* at = *head;
    while (at && at->priority < f->priority) {
        prev = at;
        at = at->next;
    }
    f->prev = prev;
    f->next = at;
    // The neighbours' links change only after f's own are set. With no predecessor f becomes the
    // new head, which is why the caller passes the address of its head pointer.
    if (at) at->prev = f;
    if (prev)
        prev->next = f;
    else
        *head = f;
}

void SFILTER_remove(SFILTER** head, SFILTER* f) {
    // A filter with no predecessor moves the head only if it really is the head. Together with the
    // links cleared at the end, this makes removing the same filter a second time change nothing.
    if (f->prev)
        f->prev->next = f->next;
    else if (*head == f)
        *head = f->next;
    if (f->next) f->next->prev = f->prev;
    f->next = f->prev = nullptr;
}

// ---- Conversions
// ------------------------------------------------------------------------------------------------

void SFILTER_ft24_32(const float* in, int32_t* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = F2I32(in[i]);
        out[i] = v > 32767 ? 32767 : (v < -32767 ? -32767 : v);
    }
}

int16_t floattoshort(float f) {
    // The lower limit here is -32768, one step further than in SFILTER_ft24_32, whose range is
    // symmetric. The clamp must come before the cast, or 40000 would wrap to a negative short.
    const int32_t v = F2I32(f);
    return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

void decode16x87(const uint8_t* in, float* out, int32_t n) {
    // Samples are big-endian 16-bit and keep their integer scale: the floats run from -32768 to
    // 32767, not from -1 to 1, and that is the range the output converters clamp to.
    for (int32_t i = 0; i < n; ++i) out[i] = LoadBig<int16_t>(in + 2 * i);
}

// ---- FIR8 high-pass
// ---------------------------------------------------------------------------------------------

// Windowed-sinc taps c[0] (the centre) to c[4]. Kind 1 high-pass, kind 2 low-pass.
void calcFIRCoeffs(float* c, int32_t kind, float fc) {
    // fc is the cutoff as a fraction of half the sample rate. Only the centre and one side are
    // computed, because the filter is symmetric and SFILTER_hpfFIR8 uses c[1] to c[4] twice.
    const float pi = 3.14159265f;
    const bool high = kind == 1;
    // The centre tap is the limit of the sine formula at i = 0, which cannot be divided out. The
    // high-pass is a unit impulse minus the low-pass, hence 1 - fc here and the negated side taps
    // below.
    c[0] = high ? 1.0f - fc : fc;
    for (int i = 1; i <= 4; ++i) {
        const float t = std::sin(pi * static_cast<float>(i) * fc) / (pi * static_cast<float>(i));
        c[i] = high ? -t : t;
    }
    float sum = 0.0f;
    for (int i = 0; i <= 4; ++i) {
        // A Hamming window: the weight is 1.0 at the centre, 0.54 at i = 2 and 0.08 at i = 4.
        c[i] *= 0.54f + 0.46f * std::cos(static_cast<float>(i) * pi / 4.0f);
        // The sum is the gain at the frequency that should pass unchanged. For a low-pass that is
        // 0 Hz, a plain sum; for a high-pass it is half the sample rate, where neighbouring
        // samples alternate in sign. Side taps count twice. Dividing by the sum makes that gain 1.
        const float sign = high && (i & 1) ? -1.0f : 1.0f;
        sum += (i ? 2.0f : 1.0f) * sign * c[i];
    }
    if (sum != 0.0f)
        for (int i = 0; i <= 4; ++i) c[i] /= sum;
}

void SFILTER_modifyHPFFIR8(SFILTERHPF* f, int32_t cutoff, int32_t rate) {
    // Cutoff and rate carry the same scaling, so it cancels: 6000 over 48000 gives 0.25. A rate of
    // zero or less falls back to the upper limit of 0.8.
    float fc = rate > 0 ? 2.0f * static_cast<float>(cutoff) / static_cast<float>(rate) : 0.8f;
    if (fc > 0.8f) fc = 0.8f;
    if (fc < 0.0f) fc = 0.0f;
    // Only the taps are replaced. The delay line stays, so the cutoff can be changed while the
    // sound plays without losing the filter's history.
    calcFIRCoeffs(f->s.c, 1, fc);
}

void SFILTER_createHPFFIR8(SFILTERHPF* f, int32_t cutoff, int32_t rate) {
    std::memset(f->s.delay, 0, sizeof f->s.delay);
    f->f.process = &SFILTER_hpfFIR8;
    f->f.priority = kFilterPriHighpass;
    SFILTER_modifyHPFFIR8(f, cutoff, rate);
}

// Symmetric 9 taps over the eight delayed inputs and the new one: the output lags by four samples.
int32_t SFILTER_hpfFIR8(SFILTER* base, int32_t frames, float* out, float* scratch, int32_t channel) {
    SFILTERHPF* f = reinterpret_cast<SFILTERHPF*>(base);
    // The source writes straight into out and the filter then works in place. Zero or a negative
    // result goes back unchanged and leaves the delay line as it was.
    const int32_t n = base->next ? base->next->process(base->next, frames, out, scratch, channel) : 0;
    if (n <= 0) return n;
    float* d = f->s.delay;
    const float* c = f->s.c;
    for (int32_t i = 0; i < n; ++i) {
        const float x = out[i];
        // d[4] is the input from four samples ago and sits at the centre of the nine taps; x, the
        // newest, pairs with d[0], the oldest. x was read beforehand because this line overwrites
        // out[i].
        out[i] = c[0] * d[4] + c[1] * (d[3] + d[5]) + c[2] * (d[2] + d[6]) + c[3] * (d[1] + d[7]) +
                 c[4] * (d[0] + x);
        std::memmove(d, d + 1, sizeof(float) * 7);
        d[7] = x;
    }
    return n;
}

// ---- RC low-pass
// ------------------------------------------------------------------------------------------------

void SFILTER_modifyLPFRC(SFILTERLPF* f, int32_t cutoff, int32_t rate, int32_t scale) {
    // The divisions undo the two different scalings, leaving e = 2 × cutoff / rate. For 6000 Hz at
    // 48000 Hz e is 0.25, and with a scale of 256 that gives a = 0.75 and b = 0.25: a quarter of
    // the new input plus three quarters of the last output.
    const float e =
        rate > 0 ? 2.0f * (static_cast<float>(cutoff) / 128.0f) / (static_cast<float>(rate) / 256.0f) : 1.0f;
    const float s = static_cast<float>(scale) / 256.0f;
    f->a = (1.0f - e) * s;
    f->b = e * s;
}

void SFILTER_createLPFRC(SFILTERLPF* f, int32_t cutoff, int32_t rate, int32_t scale) {
    // The remembered output is cleared only on creation. SFILTER_modifyLPFRC leaves it alone, so
    // new coefficients carry on from the current level.
    f->y1 = 0.0f;
    f->f.process = &SFILTER_lpfRC;
    f->f.priority = kFilterPriLowpass;
    SFILTER_modifyLPFRC(f, cutoff, rate, scale);
}

int32_t SFILTER_lpfRC(SFILTER* base, int32_t frames, float* out, float* scratch, int32_t channel) {
    SFILTERLPF* f = reinterpret_cast<SFILTERLPF*>(base);
    const int32_t n = base->next ? base->next->process(base->next, frames, out, scratch, channel) : 0;
    float y = f->y1;
    // When n is zero or negative the loop does not run, so y1 keeps its value and the source's
    // result is passed on as it is.
    for (int32_t i = 0; i < n; ++i) out[i] = y = f->a * y + f->b * out[i];
    f->y1 = y;
    return n;
}

// ---- Resampler
// --------------------------------------------------------------------------------------------------

void SFILTER_rsfinit(SFILTERRSF* f) {
    f->step = 0x10000;
    f->pos = 0;
    std::memset(f->hist, 0, sizeof f->hist);
    f->f.process = &SFILTER_rsf;
    f->f.priority = kFilterPriResampler;
}

void SFILTER_rsfsetpitch(SFILTERRSF* f, uint32_t step) {
    f->step = step;
}

// in[0] is the oldest of four history samples; output k interpolates at in[3] + pos + k × step.
void rsflc(const float* in, float* out, int32_t n, int32_t* pos, uint32_t step) {
    int64_t x = *pos;
    for (int32_t k = 0; k < n; ++k) {
        // The position may be negative, down to one whole sample before in[3]. The shift rounds
        // down and the mask keeps a positive fraction, so -0x8000 gives i = 2 and t = 0.5, halfway
        // between in[2] and in[3].
        const int64_t i = 3 + (x >> 16);
        const float t = static_cast<float>(x & 0xFFFF) * (1.0f / 65536.0f);
        out[k] = in[i] + (in[i + 1] - in[i]) * t;
        x += step;
    }
    *pos = static_cast<int32_t>(x);
}

int32_t SFILTER_rsf(SFILTER* base, int32_t frames, float* out, float* scratch, int32_t channel) {
    SFILTERRSF* f = reinterpret_cast<SFILTERRSF*>(base);
    SFILTER* src = base->next;
    if (!src) return 0;
    // At unchanged pitch with no fraction pending, samples pass through without interpolation. The
    // history is still kept up to date, so that a later pitch change continues from the right
    // samples. If pos is not 0, even a step of 0x10000 takes the interpolating path.
    if (f->step == 0x10000 && f->pos == 0) {
        const int32_t n = src->process(src, frames, out, scratch, channel);
        if (n <= 0) return n;
        for (int32_t i = 0; i < n; ++i) {
            std::memmove(f->hist, f->hist + 1, sizeof(float) * 3);
            f->hist[3] = out[i];
        }
        return n;
    }
    // The new input samples needed: up to the one after the last output's position.
    const int64_t last = static_cast<int64_t>(f->pos) + static_cast<int64_t>(frames - 1) * f->step;
    // Interpolation reads one sample past the whole position. With pos 0, step 0x8000 and two
    // frames, last is 0x8000 and need is 1. When last is still negative, need is 0 and the history
    // alone is enough.
    const int32_t need = static_cast<int32_t>(1 + (last >> 16));
    // The four history samples go in front of the new input, so that rsflc sees one continuous run
    // across the call boundary.
    std::memcpy(scratch, f->hist, sizeof f->hist);
    if (need > 0) {
        // The buffers swap roles: the source writes behind the history in scratch and may use out
        // as its work space, since out gets its real content only afterwards. Scratch therefore
        // needs room for need + 4 samples.
        const int32_t n = src->process(src, need, scratch + 4, out, channel);
        if (n < 0) return n;
        // Nothing was produced but the source has not ended. Position and history are untouched,
        // so the next call asks for the same input again.
        if (n == 0) return 0;
        if (n < need) std::memset(scratch + 4 + n, 0, sizeof(float) * static_cast<size_t>(need - n));
    }
    const int32_t used = need > 0 ? need : 0;
    rsflc(scratch, out, frames, &f->pos, f->step);
    // Makes the position relative to the new hist[3]. One frame at step 0x8000 from pos 0 uses one
    // input and leaves 0x8000 - 0x10000 = -0x8000; the next frame then needs no input and brings
    // pos back to 0.
    f->pos -= used << 16;
    // Scratch holds used + 4 samples, so its last four start at index used. With used 0 this
    // copies the old history back.
    std::memcpy(f->hist, scratch + used, sizeof f->hist);
    return frames;
}

// ---- Unpackers
// --------------------------------------------------------------------------------------------------

namespace {

SFILTERUNPACK* U(SFILTER* f) {
    return reinterpret_cast<SFILTERUNPACK*>(f);
}

void SetLoop(SFILTERUNPACK* u, const UNPACKINITPARAMS* p, int32_t align) {
    u->loopStart = u->loopEnd = 0;
    // Needs u->frames, so Common must have run first. A loop with no length, or starting outside
    // the sound, leaves loopEnd at 0 and the sound plays once. A loop that is accepted always has
    // its end after its start, so a pass is never empty.
    if (p->loopLength <= 0 || p->loopStart < 0 || p->loopStart >= u->frames) return;
    int64_t end = int64_t{p->loopStart} + p->loopLength;
    // A loop running past the sound is cut: 1000 frames with start 200 and length 900 end at 1000.
    // The sum is taken in 64 bits so that it cannot overflow.
    if (end > u->frames) end = u->frames;
    u->loopStart = p->loopStart / align * align;  // block decoders restart at a block
    u->loopEnd = static_cast<int32_t>(end);
}

void Common(SFILTER* f, const UNPACKINITPARAMS* p, SFILTERPROC proc) {
    SFILTERUNPACK* u = U(f);
    u->f.process = proc;
    u->f.priority = kFilterPriUnpacker;
    u->f.channel = static_cast<uint8_t>(p->channel);
    u->data = static_cast<const uint8_t*>(p->data);
    u->frames = p->frames > 0 ? p->frames : 0;
    u->pos = 0;
    u->ended = false;
    u->decoder = nullptr;
    u->loopStateSaved = false;
}

int32_t UnpackPcm(SFILTER* f, int32_t frames, float* out, float*, int32_t) {
    SFILTERUNPACK* u = U(f);
    // The end is reported one call late. A 1000-frame one-shot asked for 512 frames at a time
    // gives 512, then 488 and 24 zeros still counted as 512, and -1 only on the third call.
    if (u->ended || (u->loopEnd == 0 && u->pos >= u->frames)) {
        u->ended = true;
        return -1;
    }
    int32_t done = 0;
    while (done < frames) {
        const int32_t end = u->loopEnd ? u->loopEnd : u->frames;
        int32_t n = end - u->pos;
        if (n > frames - done) n = frames - done;
        if (n > 0) {
            decode16x87(u->data + 2 * static_cast<size_t>(u->pos), out + done, n);
            done += n;
            u->pos += n;
        }
        // A looped sound jumps back within the same call, so a request longer than the loop goes
        // round it several times without a gap.
        if (u->pos >= end) {
            if (!u->loopEnd) break;
            u->pos = u->loopStart;
        }
    }
    if (done < frames) std::memset(out + done, 0, sizeof(float) * static_cast<size_t>(frames - done));
    return frames;
}

// The block decoders over stored data. A feed may read as many bytes as its blocks could take at most
// (XA: every block raw; MT: 1,024 bytes a frame).
int32_t Bytes(const Snd::CQVXABLKDecf*, int32_t samples) {
    // Rounds up to whole blocks, since a partly used block is still stored in full.
    return (samples + Snd::kXaBlockSamples - 1) / Snd::kXaBlockSamples * Snd::kXaRawBlockBytes;
}
int32_t Bytes(const Snd::CMTBLKDecf*, int32_t samples) {
    return 16 + (samples + Snd::kMtFrameSamples - 1) / Snd::kMtFrameSamples * 1024;
}

void SaveLoop(SFILTERUNPACK* u, Snd::CQVXABLKDecf* d) {
    // Must run when the decoder has used up exactly the frames before the loop. Data position and
    // decoder state belong together, as both are put back at each pass. loopState has to be large
    // enough for the state type of either decoder.
    u->loopData = d->Position();
    d->GetState(reinterpret_cast<Snd::XAFSTATE*>(u->loopState));
    u->f.flag = 0;
}
void SaveLoop(SFILTERUNPACK* u, Snd::CMTBLKDecf* d) {
    u->loopData = d->NextFrame();
    d->GetState(reinterpret_cast<Snd::MTSTATE*>(u->loopState));
    // The MT decoder needs one more bit to resume at a frame, and the filter's flag byte carries
    // it to FeedLoop.
    u->f.flag = d->RawAnnounced() ? 1 : 0;
}
void FeedLoop(SFILTERUNPACK* u, Snd::CQVXABLKDecf* d, int32_t n) {
    d->SetState(*reinterpret_cast<const Snd::XAFSTATE*>(u->loopState));
    d->Feed(u->loopData, n, Bytes(d, n));
}
void FeedLoop(SFILTERUNPACK* u, Snd::CMTBLKDecf* d, int32_t n) {
    d->SetState(*reinterpret_cast<const Snd::MTSTATE*>(u->loopState));
    d->FeedFrames(u->loopData, n, Bytes(d, n), u->f.flag != 0);
}

template <class Dec>
int32_t UnpackBlocks(SFILTER* f, int32_t frames, float* out, float*, int32_t) {
    SFILTERUNPACK* u = U(f);
    Dec* d = static_cast<Dec*>(u->decoder);
    if (u->ended || !d) return -1;
    int32_t done = 0;
    while (done < frames) {
        // A looped sound is fed in two parts: first the frames before the loop, then the loop body
        // again and again. An empty decoder thus means that the loop start or the loop end has
        // been reached.
        if (d->Remaining() == 0) {
            if (!u->loopEnd) break;
            if (!u->loopStateSaved) SaveLoop(u, d);  // the first pass reached the loop start
            u->loopStateSaved = true;
            FeedLoop(u, d, u->loopEnd - u->loopStart);
            // Without this break, a feed that yields no frames would keep the loop turning
            // forever. The rest of the request is then filled with silence.
            if (d->Remaining() == 0) break;
        }
        float* p = out + done;
        done += d->Decode(&p, frames - done);
    }
    if (done == 0 && !u->loopEnd) {
        u->ended = true;
        return -1;
    }
    if (done < frames) std::memset(out + done, 0, sizeof(float) * static_cast<size_t>(frames - done));
    return frames;
}

template <class Dec>
void DestroyBlocks(SFILTER* f) {
    // The decoder is stored as a void pointer, so it must be deleted through its real type. The
    // init functions install the instantiation that matches the decoder they created.
    delete static_cast<Dec*>(U(f)->decoder);
    U(f)->decoder = nullptr;
}

template <class Dec>
int32_t InitBlocks(SFILTER* f, const UNPACKINITPARAMS* p, bool looped, int32_t align, int32_t version) {
    Common(f, p, &UnpackBlocks<Dec>);
    SFILTERUNPACK* u = U(f);
    // The decoders' own operator new takes the block from the sound library's heap (the hook the mixer
    // installs), not from the game's arenas, and answers null when that heap is full.
    Dec* d = new Dec;
    if (!d) return -9;  // the library heap is full
    // Only the MT decoder takes a version; for XA the argument has no effect.
    if constexpr (std::is_same_v<Dec, Snd::CMTBLKDecf>) d->SetCodecVersion(version);
    u->decoder = d;
    u->f.destroy = &DestroyBlocks<Dec>;
    if (looped) SetLoop(u, p, align);
    // With a loop, the first feed stops at the loop start, so that UnpackBlocks can save the
    // decoder's state right there. Otherwise the whole sound is fed at once. The loop must
    // therefore be set before this line.
    const int32_t first = u->loopEnd ? u->loopStart : u->frames;
    d->Feed(u->data, first, Bytes(d, first));
    return 0;
}
}  // namespace

int32_t SFILTER_unpackfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    Common(f, p, &UnpackPcm);
    U(f)->loopStart = U(f)->loopEnd = 0;
    return 0;
}

int32_t SFILTER_unpacklfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    Common(f, p, &UnpackPcm);
    // PCM can restart at any frame, so the alignment is 1 and the loop start is kept exactly.
    SetLoop(U(f), p, 1);
    return 0;
}

int32_t SFILTER_unpackxafinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitBlocks<Snd::CQVXABLKDecf>(f, p, false, Snd::kXaBlockSamples, 1);
}
int32_t SFILTER_unpackxalfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitBlocks<Snd::CQVXABLKDecf>(f, p, true, Snd::kXaBlockSamples, 1);
}
int32_t SFILTER_unpackmtfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitBlocks<Snd::CMTBLKDecf>(f, p, false, Snd::kMtFrameSamples, 1);
}
int32_t SFILTER_unpackmtlfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitBlocks<Snd::CMTBLKDecf>(f, p, true, Snd::kMtFrameSamples, 1);
}

// ---- Time stretcher
// ---------------------------------------------------------------------------------------------

int32_t SFILTER_timestretchsegment(const uint8_t* table, int32_t length) {
    if (!table || length < 6) return 0;
    // A byte of 128 means segments of 256 frames. The result is always even, from 0 to 510, and 0
    // makes SFILTER_timestretch pass its source through.
    return 2 * table[1];
}

uint32_t SFILTER_timestretchsize(int32_t n) {
    // Four segments of floats follow the record: two for input and two for the output queue. The
    // caller must allocate this size with the same N that the table gives.
    return static_cast<uint32_t>(sizeof(SFILTERTS) + sizeof(float) * 4 * static_cast<size_t>(n));
}

void SFILTER_timestretchrestore(SFILTERTS* f) {
    // The first six bytes are the table's header, so the adjustment bytes start at 6. Zero lengths
    // are enough to discard the buffers' contents. Table, segment length and ratio are kept, so
    // the sound can start over.
    f->at = 6;
    f->error = 0.0f;
    f->sourceEnded = false;
    f->inLength = f->queueStart = f->queueLength = 0;
    f->pulled = 0;
}

void SFILTER_timestretchinit(SFILTERTS* f, const uint8_t* table, uint32_t length) {
    f->f.process = &SFILTER_timestretch;
    f->f.priority = kFilterPriStretch;
    f->table = table;
    f->tableLength = length;
    f->n = SFILTER_timestretchsegment(table, static_cast<int32_t>(length));
    f->ratio = 1.0f;
    f->in = reinterpret_cast<float*>(f + 1);
    // Relies on n having been set above, as the queue begins right after 2N input floats.
    f->queue = f->in + 2 * f->n;
    SFILTER_timestretchrestore(f);
}

void SFILTER_timestretchsetratio(SFILTERTS* f, int32_t multiplier) {
    f->ratio = static_cast<float>(multiplier) / 4096.0f;
}

int32_t determineaction(SFILTERTS* f, int32_t* dOut) {
    const float n = static_cast<float>(f->n);
    const uint32_t adjust = f->at < f->tableLength ? f->table[f->at] : 0;  // past the table: 0
    // The overlap D lies between N/2 and N. The cap at N keeps the reads at j + D inside the two
    // segments held, and a repeated segment of N + D frames inside the queue.
    int32_t d = f->n / 2 + static_cast<int32_t>(adjust);
    if (d > f->n) d = f->n;
    *dOut = d;
    const float x = f->ratio, e = f->error, fd = static_cast<float>(d);
    // Each candidate is the running error plus the frames made minus the frames wanted. With N =
    // 256, D = 128 and ratio 0.75, a copy leaves 256 - 192 = 64 and a drop leaves 512 - 128 - 384
    // = 0, so drop wins.
    const float copy = e + n - x * n;
    if (x < 1.0f) {
        const float drop = e + 2.0f * n - fd - 2.0f * x * n;
        if (std::fabs(copy) < std::fabs(drop)) {
            f->at += 1;
            f->error = copy;
            return 0;
        }
        // A drop uses up two segments, and the table has one byte for each, so two are skipped.
        f->at += 2;
        f->error = drop;
        return 1;
    }
    const float repeat = e + n + fd - x * n;
    f->at += 1;
    // The smaller error wins and a tie goes to repeat. At ratio 1.5 with N = 256 and D = 128, a
    // copy leaves -128 and a repeat 0. At ratio 1 with no error, a copy leaves 0 and is taken.
    if (std::fabs(repeat) > std::fabs(copy)) {
        f->error = copy;
        return 0;
    }
    f->error = repeat;
    return 2;
}

namespace {
void Fill(SFILTERTS* f, int32_t want, float* scratch, int32_t channel) {
    SFILTER* src = f->f.next;
    while (f->inLength < want && !f->sourceEnded) {
        if (!src) {
            f->sourceEnded = true;
            break;
        }
        const int32_t got = src->process(src, want - f->inLength, f->in + f->inLength, scratch, channel);
        // Negative means the source has ended for good; zero only means that nothing is there now.
        // Both stop the filling, but after a zero the next call tries again.
        if (got < 0) f->sourceEnded = true;
        if (got <= 0) break;
        f->inLength += got;
        f->pulled += got;
    }
}

void Consume(SFILTERTS* f, int32_t k) {
    if (k > f->inLength) k = f->inLength;
    // The remaining frames move to the front, so in[0] is always the next unused frame. The ranges
    // can overlap, hence memmove.
    std::memmove(f->in, f->in + k, sizeof(float) * static_cast<size_t>(f->inLength - k));
    f->inLength -= k;
}

// Makes the next segment's output in the queue; false when the source has nothing more.
bool NextSegment(SFILTERTS* f, float* scratch, int32_t channel) {
    const int32_t n = f->n;
    Fill(f, 2 * n, scratch, channel);
    if (f->inLength == 0) return false;
    float* q = f->queue;
    // The queue is rewritten from its start, so this function may only be called once the queue is
    // empty.
    f->queueStart = 0;
    if (f->inLength < 2 * n) {
        // The end of the sound: what is left plays as it is.
        const int32_t k = f->inLength < n ? f->inLength : n;
        std::memcpy(q, f->in, sizeof(float) * static_cast<size_t>(k));
        f->queueLength = k;
        Consume(f, k);
        return true;
    }
    int32_t d = 0;
    const int32_t action = determineaction(f, &d);
    const float step = 1.0f / static_cast<float>(n);
    if (action == 0) {
        std::memcpy(q, f->in, sizeof(float) * static_cast<size_t>(n));
        f->queueLength = n;
        Consume(f, n);
    } else if (action == 1) {
        // Two segments less D frames: the first segment fades into the material D frames on.
        for (int32_t j = 0; j < n; ++j) {
            const float w = static_cast<float>(j) * step;
            q[j] = (1.0f - w) * f->in[j] + w * f->in[j + d];
        }
        // At the end of the fade the sound has reached in[N + D], so the copy continues from there
        // without a jump. With N = 256 and D = 128, 512 input frames become 256 + 128 = 384.
        std::memcpy(q + n, f->in + n + d, sizeof(float) * static_cast<size_t>(n - d));
        f->queueLength = 2 * n - d;
        Consume(f, 2 * n);
    } else {
        // One segment and D frames more: after D frames the stream fades back to the segment's start.
        std::memcpy(q, f->in, sizeof(float) * static_cast<size_t>(d));
        for (int32_t j = 0; j < n; ++j) {
            const float w = 1.0f - static_cast<float>(j) * step;
            q[d + j] = w * f->in[d + j] + (1.0f - w) * f->in[j];
        }
        // Only N input frames are used up, although N + D were read. The fade ends next to in[N -
        // 1], which lets the following segment carry on at in[N].
        f->queueLength = n + d;
        Consume(f, n);
    }
    return true;
}
}  // namespace

int32_t stretchframesneeded(const SFILTERTS* f, int32_t frames) {
    if (f->n <= 0) return frames;
    // determineaction advances the table position and the error, so the look-ahead works on a copy
    // and the real stretcher stays as it is.
    SFILTERTS c = *f;
    const int32_t n = f->n;
    int32_t made = f->queueLength, in = 0, need = 0;
    while (made < frames) {
        // With N = 256, ratio 1, an empty queue and 512 frames wanted, the first segment needs 512
        // input frames and the second starts at 256 and needs up to 768. The result is 768,
        // although only 512 are used up.
        if (in + 2 * n > need) need = in + 2 * n;  // a segment is decided with two segments in hand
        int32_t d = 0;
        const int32_t action = determineaction(&c, &d);
        in += action == 1 ? 2 * n : n;
        made += action == 1 ? 2 * n - d : action == 2 ? n + d : n;
    }
    // The table's frame count bounds the input still to come.
    if (f->tableLength >= 6) {
        const int32_t total = static_cast<int32_t>(uint32_t{f->table[2]} << 24 | uint32_t{f->table[3]} << 16 |
                                                   uint32_t{f->table[4]} << 8 | f->table[5]);
        // pulled minus inLength is what the stretcher has used up. With a total of 1000, 700
        // pulled and 200 still held, 500 frames are left. Without this cap a packet-fed sound
        // would wait at its end for input that never comes.
        const int32_t left = total - (f->pulled - f->inLength);
        if (total > 0 && left >= 0 && left < need) need = left;
    }
    return need;
}

int32_t SFILTER_timestretch(SFILTER* base, int32_t frames, float* out, float* scratch, int32_t channel) {
    SFILTERTS* f = reinterpret_cast<SFILTERTS*>(base);
    if (f->n <= 0) return base->next ? base->next->process(base->next, frames, out, scratch, channel) : -1;
    // The cast below is valid only when the next filter is an unpacker, which the priority check
    // establishes. The test is skipped when the queue alone can meet the request.
    if (base->flag && base->next && base->next->priority == kFilterPriUnpacker && f->queueLength < frames) {
        // A packet-fed source: wait, making nothing, until the player holds the input this call needs.
        const SFILTERUNPACK* u = reinterpret_cast<const SFILTERUNPACK*>(base->next);
        // Counts the input in all three places: held by the stretcher, left in the unpacker's
        // current packet, and waiting in the player.
        const int32_t have =
            f->inLength + (u->packetLeft > 0 ? u->packetLeft : 0) + SNDPKTPLAYI_framesavailable(u->player, u->f.channel);
        if (have < stretchframesneeded(f, frames)) return 0;
    }
    int32_t done = 0;
    while (done < frames) {
        if (f->queueLength == 0 && !NextSegment(f, scratch, channel)) break;
        int32_t k = frames - done;
        if (k > f->queueLength) k = f->queueLength;
        std::memcpy(out + done, f->queue + f->queueStart, sizeof(float) * static_cast<size_t>(k));
        f->queueStart += k;
        f->queueLength -= k;
        done += k;
    }
    // Zero tells the caller to try again later; -1 is returned only once the source has ended and
    // the queue is used up.
    if (done == 0) return f->sourceEnded ? -1 : 0;
    if (done < frames) std::memset(out + done, 0, sizeof(float) * static_cast<size_t>(frames - done));
    return frames;
}

// ---- Packet-fed unpackers
// ---------------------------------------------------------------------------------------------

namespace {

int32_t PlayerOf(const void* record) {
    for (int32_t i = 0; i < kPktPlayers; ++i)
        if (record && sndpktplayers[i] == record) return i;
    return -1;
}

// Takes the channel's packets one after another; with none available it stops, filling the rest of a
// request it began with silence. Never ends by itself.
template <class Dec>
int32_t UnpackPackets(SFILTER* f, int32_t frames, float* out, float*, int32_t) {
    SFILTERUNPACK* u = U(f);
    const int32_t ch = f->channel;
    // Frames handed out by the last call are given back only now, and before new packets are
    // fetched.
    SNDPKTPLAYI_freeframes(u->player, ch, u->used);
    u->used = 0;
    int32_t done = 0;
    while (done < frames) {
        if (u->packetLeft <= 0) {
            int32_t n = 0, bytes = -1;
            const uint8_t* data = SNDPKTPLAYI_get(u->player, ch, &n, nullptr, &bytes);
            if (!data || n <= 0) break;
            u->data = data;
            u->pos = 0;
            u->packetLeft = n;
            // The data readable in the packet: what lies before the next channel's data or its end.
            if constexpr (std::is_same_v<Dec, void>) {
                // For PCM packets, frames holds the number of 16-bit samples that can be read. A
                // packet of 100 frames with 120 bytes has 60, and the other 40 play as silence. A
                // negative byte count means no limit is known, so n is used.
                u->frames = bytes >= 0 && bytes / 2 < n ? bytes / 2 : n;
            } else {
                Dec* d = static_cast<Dec*>(u->decoder);
                const int32_t need = Bytes(d, n);
                d->Feed(data, n, bytes >= 0 && bytes < need ? bytes : need);
            }
        }
        int32_t k = frames - done;
        if (k > u->packetLeft) k = u->packetLeft;
        if constexpr (std::is_same_v<Dec, void>) {
            int32_t readable = u->frames - u->pos;
            // Goes negative once pos has passed the readable part, so it is raised to 0 before it
            // is used as a length.
            readable = readable < 0 ? 0 : readable > k ? k : readable;
            decode16x87(u->data + 2 * static_cast<size_t>(u->pos), out + done, readable);
            if (readable < k) std::memset(out + done + readable, 0, sizeof(float) * static_cast<size_t>(k - readable));
        } else {
            float* p = out + done;
            const int32_t got = static_cast<Dec*>(u->decoder)->Decode(&p, k);
            if (got < k) std::memset(out + done + got, 0, sizeof(float) * static_cast<size_t>(k - got));
        }
        // Position and packet count advance by the full k even where silence filled in, so a short
        // packet still takes up its whole length in time.
        u->pos += k;
        u->packetLeft -= k;
        done += k;
    }
    // Counts only frames taken from packets. The silence added below is left out, or the next call
    // would free frames that were never played.
    u->used = done;
    if (done == 0) return 0;
    if (done < frames) std::memset(out + done, 0, sizeof(float) * static_cast<size_t>(frames - done));
    return frames;
}

template <class Dec>
int32_t InitPackets(SFILTER* f, const UNPACKINITPARAMS* p) {
    Common(f, p, &UnpackPackets<Dec>);
    SFILTERUNPACK* u = U(f);
    u->player = PlayerOf(p->data);
    // packetLeft of 0 makes the first call fetch a packet. That also replaces u->data, which
    // Common has set to the player's record and not to sample data.
    u->used = u->packetLeft = 0;
    u->loopStart = u->loopEnd = 0;
    if constexpr (!std::is_same_v<Dec, void>) {
        Dec* d = new Dec;  // from the sound library's heap, as above
        if (!d) return -9;
        u->decoder = d;
        u->f.destroy = &DestroyBlocks<Dec>;
    }
    return 0;
}

}  // namespace

int32_t SFILTER_unpackpfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitPackets<void>(f, p);
}
int32_t SFILTER_unpackxapfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitPackets<Snd::CQVXABLKDecf>(f, p);
}
int32_t SFILTER_unpackmtpfinit(SFILTER* f, const UNPACKINITPARAMS* p) {
    return InitPackets<Snd::CMTBLKDecf>(f, p);
}
