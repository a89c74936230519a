// The sequencer: the timed or game-stepped commands of a sample track, laid out as groups × rows ×
// commands, and the key-on that turns a command into a sample voice.
#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "audio/sserver.h"
#include "audio/svoice.h"
#include "core/GLOBALS.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Plays the command grids of sample tracks. Seq_Tick advances one performance: a free-running
// track waits out each command's delay on seq.clock, while a stepped track runs the command that
// Seq_Step left in pendingStep. Commands go through gSeqDisp, so Seq_InitModule must have filled
// it first. OnKeyOn gives a slot of the performance a voice and VoiceEndCB takes it back; together
// they keep voices, liveVoices and pendingKeyOn in agreement, and CheckForStolenLoopers uses what
// they leave behind to restart loops that lost their voice.
uint32_t gSeqFrame = 0;

namespace {

constexpr int kMaxCommandsPerTick = 300;
constexpr int kOpcodes = 13;

using SeqCommand = void (*)(TPerf_S* perf, const TTrackCmd_S* cmd);
SeqCommand gSeqDisp[kOpcodes];

uint32_t sReportsLeft = 16;  // key-on and voice failures are capped so a broken bank cannot flood the log

TTrack_S* TrackOf(TPerf_S* p) { return p->track.get(); }

const TTrackCmd_S* Command(TPerf_S* p, uint32_t position) {
    TTrack_S* t = TrackOf(p);
    // The grid is stored flat. With 4 rows per group and 8 commands per row, group 1, row 2,
    // position 3 is (1 * 4 + 2) * 8 + 3 = 51. Nothing is checked here: callers test RowValid and
    // the position first.
    const uint32_t index = (uint32_t(p->seq.group) * t->rowsPerGroup + p->seq.row) * t->cmdsPerRow + position;
    return t->commands.get() + index;
}

bool RowValid(TPerf_S* p) {
    TTrack_S* t = TrackOf(p);
    return p->seq.group < t->groups && p->seq.row < t->rowsPerGroup;
}

// The target performance of a command naming another track of the same emitter; null for a track
// past the template's count or an emitter gone.
TPerf_S* Target(TPerf_S* p, uint8_t track, bool create, TTrack_S** out) {
    TEmitInst* inst = Trk_Instance(p);
    if (!inst) return nullptr;
    TEmitterTmpl_S* tmpl = inst->tmpl.get();
    if (!tmpl || track >= tmpl->trackCount) return nullptr;
    *out = &tmpl->Track(track);
    // out is already set at this point, so a null result with out filled means that only the
    // performance is missing, which the playlist and stream commands tell apart from a bad track
    // number.
    if (TPerf_S* q = inst->perfs[track].get()) return q;
    return create ? Trk_AllocPerf(inst, *out, p->priority, track) : nullptr;
}

void OnNoOp(TPerf_S*, const TTrackCmd_S*) {}

void OnEnd(TPerf_S* p, const TTrackCmd_S* cmd) {
    TTrack_S* t = TrackOf(p);
    const uint16_t flags = t->flags;
    if (!(flags & kTrkLooping)) {
        p->state = kPerfFinished;
        return;
    }
    if (p->state == kPerfFinished) return;
    // This comes before the jump, so the performance goes on in whichever row was selected;
    // Seq_Tick tests RowValid again afterwards.
    if (t->rowChoice) AutoSelectVariation(p);
    if (cmd->a >= t->cmdsPerRow) {
        p->state = kPerfFinished;  // a jump past the row's end ends the performance
        return;
    }
    p->seq.position = cmd->a;
    // Tells Seq_Tick that position is already set and must not be advanced past this command.
    p->flags |= kPerfJumped;
    if (flags & kTrkReportLoop) {
        if (TEmitInst* inst = Trk_Instance(p)) {
            const uint8_t e = Trk_EmitterOf(inst);
            // The track's bit is cleared before the callback, which therefore sees the track as
            // off; track 3 clears 0x08.
            gAudEmitters[e].tracksOn &= static_cast<uint8_t>(~(1u << p->trackNo));
            if (gAudEmitters[e].callback) gAudEmitters[e].callback(e, p->trackNo, kTrkCBLoop);
        }
    }
}

void OnKeyOff(TPerf_S* p, const TTrackCmd_S* cmd) {
    TTrack_S* t = TrackOf(p);
    if (!(static_cast<uint16_t>(t->flags) & kTrkResolved)) return;
    const TInstrument_S* instr = PtrOf<TInstrument_S>(t->instrument);
    // Worked out as in OnKeyOn, so a key-off finds the voices started with the same cmd->a.
    const uint16_t patch = static_cast<uint16_t>(static_cast<int16_t>(instr->firstPatch) + cmd->a);
    const int slots = t->slots;
    if (slots == 0) return;
    // roundRobin is the slot after the last one used, so the walk goes backwards from the newest:
    // with 4 slots and roundRobin 2 it visits 1, 0, 3, 2. It does not end at the first match, so
    // each matching voice is released.
    int s = p->seq.roundRobin ? p->seq.roundRobin - 1 : slots - 1;
    for (int n = 0; n < slots; ++n, s = s ? s - 1 : slots - 1) {
        TVoice_S* v = p->voices[s].get();
        if (!v || v->patch != patch || v->bankSlot != static_cast<int8_t>(instr->managedSlot)) continue;
        Voc_Stop(v, kTrkRelease);
    }
}

void OnPitchRamp(TPerf_S* p, const TTrackCmd_S* cmd) {
    TTrack_S* t = nullptr;
    TPerf_S* q = cmd->a == 255 ? p : Target(p, cmd->a, true, &t);
    // b is signed 16.16 fixed point: 0x00018000 gives 1.5. Track 255 means the performance itself;
    // another track gets a performance if it has none.
    if (q) q->ramp = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(cmd->b))) / 65536.0f;
}

void OnTrackStatus(TPerf_S* p, const TTrackCmd_S* cmd) {
    TEmitInst* inst = Trk_Instance(p);
    TEmitterTmpl_S* tmpl = inst ? inst->tmpl.get() : nullptr;
    if (!tmpl || cmd->a >= tmpl->trackCount) return;
    const uint8_t bit = static_cast<uint8_t>(1u << cmd->a);
    // Only marks the track in the instance's masks; nothing starts or stops within this command.
    if (static_cast<uint32_t>(cmd->b))
        inst->ons |= bit;
    else
        inst->offs |= bit;
}

void OnTrackSetPlayList(TPerf_S* p, const TTrackCmd_S* cmd) {
    TTrack_S* t = nullptr;
    TPerf_S* q = Target(p, cmd->a, false, &t);
    if (!t || !(static_cast<uint16_t>(t->flags) & kTrkStream)) return;
    // A stopped performance is not reused: it is freed, and a new one is allocated below.
    if (q && q->state == kPerfStopped) {
        Trk_FreePerf(q);
        q = nullptr;
    }
    if (!q) q = Target(p, cmd->a, true, &t);
    if (!q) {
        // The first test keeps the unsigned counter from wrapping once it reaches 0.
        if (sReportsLeft && sReportsLeft--)
            Diag_Printf("OnTrackSetPlayList( perfID %d, tmplID 0x%08x, trkID %d ): Destination track failed allocation !",
                        p->index, Trk_Instance(p) ? static_cast<uint32_t>(Trk_Instance(p)->tmpl->id) : 0u, cmd->a);
        return;
    }
    const uint8_t list = static_cast<uint8_t>(static_cast<uint32_t>(cmd->b) & 0xFF);
    if (q->state < kPerfFinished) {
        if (TInstr_S* pl = Ses_Playlist(list)) {
            // t belongs to the emitter template, so the new playlist also applies to other
            // instances that share that template.
            t->instrument = AddrOf(pl);
            t->slots = pl->slot;
        }
    } else {
        // A performance that has finished keeps the list as pending and leaves the track's
        // instrument alone.
        q->stm.pendingPlaylist = list;
    }
}

void OnTrackSetStream(TPerf_S* p, const TTrackCmd_S* cmd) {
    TTrack_S* t = nullptr;
    TPerf_S* q = Target(p, cmd->a, true, &t);
    if (!t || !(static_cast<uint16_t>(t->flags) & kTrkStream)) return;
    if (!q) {
        if (sReportsLeft && sReportsLeft--)
            Diag_Printf("OnTrackSetStream( perfID %d, tmplID 0x%08x, trkID %d ): Destination track failed allocation !",
                        p->index, Trk_Instance(p) ? static_cast<uint32_t>(Trk_Instance(p)->tmpl->id) : 0u, cmd->a);
        return;
    }
    Stm_SetStream(q, static_cast<uint16_t>(static_cast<uint32_t>(cmd->b) & 0xFFFF), kStmPending);
}

void OnModPitch(TPerf_S* p, const TTrackCmd_S* cmd) {
    // Same 16.16 format as the pitch ramp. The value serves one key-on: OnKeyOn clears pitchModSet
    // once it has a voice.
    p->pitchMod = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(cmd->b))) / 65536.0f;
    p->pitchModSet = 1;
}

void RunCommand(TPerf_S* p, const TTrackCmd_S* cmd) {
    // An unknown opcode runs entry 0, which does nothing.
    gSeqDisp[cmd->op < kOpcodes ? cmd->op : 0](p, cmd);
}

bool LoopingPatch(const TSNDBank* bank, uint16_t patch) {
    if (!bank || !bank->loopCount) return false;
    const be16* list = bank->loopList.get();
    for (int i = 0; i < bank->loopCount; ++i)
        if (static_cast<uint16_t>(list[i]) == (patch & 0xFF)) return true;
    return false;
}

}  // namespace

void Seq_InitModule() {
    gSeqDisp[0] = &OnNoOp;
    gSeqDisp[1] = &OnEnd;
    gSeqDisp[2] = &OnKeyOn;
    gSeqDisp[3] = &OnKeyOff;
    gSeqDisp[4] = &OnNoOp;  // pitch bend
    gSeqDisp[5] = &OnPitchRamp;
    gSeqDisp[6] = &OnTrackStatus;
    gSeqDisp[7] = &OnTrackSetPlayList;
    gSeqDisp[8] = &OnTrackSetStream;
    gSeqDisp[9] = &OnModPitch;
    gSeqDisp[10] = &OnNoOp;  // ADSR volume
    gSeqDisp[11] = &OnNoOp;  // start offset
    gSeqDisp[12] = &OnNoOp;  // reverb wet attenuation
    gSeqFrame = 0;
}

void Seq_Check(TTrack_S* track, uint8_t flag) {
    const uint16_t flags = track->flags;
    if (flags & kTrkStream) return;
    const uint32_t count = uint32_t(track->groups) * track->rowsPerGroup * track->cmdsPerRow;
    TTrackCmd_S* cmds = track->commands.get();
    bool reported = false;
    for (uint32_t i = 0; i < count; ++i) {
        TTrackCmd_S& c = cmds[i];
        // At most one bad opcode is reported per track, however many it holds.
        if (c.op >= kOpcodes && !reported) {
            Diag_Printf("audio: track %u holds opcode %u (above 12); it does nothing", track->number, c.op);
            reported = true;
        }
        // Delays count sixtieths of a second, so an end command without delay now waits one second
        // before looping. Left at 0, a row of undelayed commands would loop again and again within
        // a single tick.
        if (flag && (flags & kTrkLooping) && c.op == 1 && static_cast<uint16_t>(c.delay) == 0) c.delay = 60;
    }
}

void Seq_Step(TPerf_S* perf, uint8_t step, uint8_t noRepeat) {
    if (!perf) return;
    TTrack_S* t = TrackOf(perf);
    // Both bits are masked and compared with the stepped one, so the track must be stepped and
    // must not be a stream.
    if (!t || (static_cast<uint16_t>(t->flags) & (kTrkStream | kTrkStepped)) != kTrkStepped) return;
    if (step >= t->cmdsPerRow) return;
    // position is the last step that ran, not one still pending. A second step before the next
    // tick simply replaces the first.
    if (noRepeat && step == perf->seq.position) return;
    perf->seq.pendingStep = step;
}

// Returns false once the performance is stopped, or finished and detached with no voice left. One
// that finishes during this call still returns true.
bool Seq_Tick(TPerf_S* p) {
    if (p->state == kPerfFinished) return !((p->flags & kPerfDetached) && p->liveVoices == 0);
    if (p->state == kPerfStopped) return false;
    if (p->state != kPerfPlaying) return true;
    TTrack_S* t = TrackOf(p);
    // Stolen loopers are looked for on every sixteenth frame only.
    if ((gSeqFrame & 15) == 0) CheckForStolenLoopers(p);
    if (static_cast<uint16_t>(t->flags) & kTrkStepped) {
        // 255 means that no step is waiting.
        if (p->seq.pendingStep != 255) {
            if (t->rowChoice) AutoSelectVariation(p);
            const uint8_t step = p->seq.pendingStep;
            // Emptied before the command runs, so a step requested from a callback during the
            // command is kept for the next tick.
            p->seq.pendingStep = 255;
            if (!RowValid(p) || step >= t->cmdsPerRow) {
                p->state = kPerfFinished;
                return true;
            }
            p->seq.position = step;
            RunCommand(p, Command(p, step));
        }
        return true;
    }
    if (!RowValid(p)) {
        p->state = kPerfFinished;
        return true;
    }
    // The cap ends a tick whose commands loop without delay; the position is kept, and the next
    // tick goes on from there.
    for (int n = 0; n < kMaxCommandsPerTick; ++n) {
        if (p->seq.position >= t->cmdsPerRow) {
            p->state = kPerfFinished;
            return true;
        }
        const TTrackCmd_S* cmd = Command(p, p->seq.position);
        // The clock is in seconds and the delay in sixtieths, so a delay of 30 waits half a
        // second. A delay of 0 runs in the same tick as the command before it.
        if (p->seq.clock < static_cast<float>(static_cast<uint16_t>(cmd->delay)) / 60.0f) {
            p->seq.clock += gg.frameTime;
            return true;
        }
        RunCommand(p, cmd);
        // The command may have finished or stopped the performance, in which case position and
        // clock must not be advanced.
        if (p->state != kPerfPlaying) return p->state != kPerfStopped;
        if (p->flags & kPerfJumped) {
            p->flags &= static_cast<uint8_t>(~kPerfJumped);
            if (!RowValid(p)) {
                p->state = kPerfFinished;
                return true;
            }
            // The clock starts at the target's full delay, so the command jumped to runs at once:
            // with a delay of 30 it starts at 0.5 and the wait is already over.
            p->seq.clock = static_cast<float>(static_cast<uint16_t>(Command(p, p->seq.position)->delay)) / 60.0f;
        } else {
            ++p->seq.position;
            p->seq.clock = 0.0f;
        }
    }
    return true;
}

void CheckForStolenLoopers(TPerf_S* p) {
    TTrack_S* t = TrackOf(p);
    // The key-on goes back into the slot it was stolen from: left pending there, the slot choice would
    // skip that slot and restart the looper in another one every check.
    for (int s = 0; s < t->slots && s < 8; ++s) {
        // A pending key-on without a voice is the mark VoiceEndCB leaves for a looping voice that
        // ended with reason 1.
        if (!p->seq.pendingKeyOn[s] || p->voices[s]) continue;
        const TTrackCmd_S* cmd = p->seq.pendingKeyOn[s].get();
        const uint8_t roundRobin = p->seq.roundRobin;
        p->seq.pendingKeyOn[s] = nullptr;
        // OnKeyOn searches from roundRobin, and with the pending entry cleared this slot counts as
        // free, so it is the first one taken.
        p->seq.roundRobin = static_cast<uint8_t>(s);
        OnKeyOn(p, cmd);
        if (!p->voices[s]) p->seq.pendingKeyOn[s] = cmd;  // no voice yet: try again at the next check
        // Put back so that a restart does not disturb the slot order of ordinary key-ons.
        p->seq.roundRobin = roundRobin;
    }
}

void OnKeyOn(TPerf_S* p, const TTrackCmd_S* cmd) {
    TTrack_S* t = TrackOf(p);
    TEmitInst* inst = Trk_Instance(p);
    const uint16_t flags = t->flags;
    if (!(flags & kTrkResolved)) {
        if (sReportsLeft && sReportsLeft--)
            Diag_Printf("AUDIO: OnKeyOn failed because instrument not resolved.  Emitter 0x%08x, track %d, instr 0x%08x.",
                        inst && inst->tmpl ? static_cast<uint32_t>(inst->tmpl->id) : 0u, p->trackNo,
                        static_cast<uint32_t>(t->instrument));
        return;
    }
    const uint8_t velocity = static_cast<uint8_t>(static_cast<uint32_t>(cmd->b) & 0xFF);
    const uint8_t sub = t->subMix & 31;
    const float attn = (gSubMixMutes >> sub) & 1 ? 0.0f : gSubmixAttns[sub];
    // Velocity 127 at priority 1 and attenuation 0.5 gives 127 * 128 * 0.5 = 8128. A muted submix
    // gives 0, and the key-on ends before it touches a slot.
    const int16_t volume = F2I16(static_cast<float>(velocity) * 128.0f * p->priority * attn);
    if (volume <= 0) return;
    const TInstrument_S* instr = PtrOf<TInstrument_S>(t->instrument);
    const uint16_t patch = static_cast<uint16_t>(static_cast<int16_t>(instr->firstPatch) + cmd->a);
    const uint8_t bankSlot = instr->managedSlot;
    const TSNDBank* bank = bankSlot < 2 ? spManagedBankData[bankSlot] : nullptr;
    const bool looping = LoopingPatch(bank, patch);
    const int slots = t->slots < 8 ? t->slots : 8;
    if (slots == 0) return;
    int chosen = -1;
    // The search starts at roundRobin and wraps: with 4 slots and roundRobin 3 it tries 3, 0, 1,
    // 2. A slot will do if it has neither voice nor pending key-on, or if its voice's list is 0 or
    // below. If none fits, the key-on is dropped.
    for (int n = 0, s = p->seq.roundRobin % slots; n < slots; ++n, s = (s + 1) % slots) {
        TVoice_S* v = p->voices[s].get();
        if ((!v && !p->seq.pendingKeyOn[s]) || (v && v->list <= 0)) {
            chosen = s;
            break;
        }
    }
    if (chosen < 0) return;
    if (TVoice_S* old = p->voices[chosen].get()) {
        Voc_Stop(old, kTrkRelease);
        // The old voice is cut loose from the performance, so its later end cannot lower
        // liveVoices again; the count is taken down here instead.
        old->user = nullptr;
        old->endCallback = 0;
        p->voices[chosen] = nullptr;
        if (p->liveVoices) --p->liveVoices;
    }
    const TEmitterTmpl_S* tmpl = inst ? inst->tmpl.get() : nullptr;
    TVocAlloc_S req{};
    req.volume = volume;
    req.list = 0;
    req.flags = static_cast<uint16_t>((looping ? kVocLooping : 0) |
                                      (((tmpl && (tmpl->flags & kTmplExclusive)) || (flags & kTrkExclusive)) ? kVocExclusive : 0));
    req.endCallback = &VoiceEndCB;
    req.user = p;
    req.slot = static_cast<uint8_t>(chosen);
    TVoice_S* v = Voc_Alloc(&req);
    if (!v) return;
    v->bankSlot = static_cast<int8_t>(bankSlot);
    v->patch = patch;
    v->looping = looping ? 1 : 0;
    // 4096 is normal pitch, so a pitchMod of 1.5 gives 6144.
    v->pitch = F2U16(4096.0f * (p->pitchModSet ? p->pitchMod : 1.0f));
    v->velocity = velocity;
    v->flags |= kVocStartPending;
    sSpuChannels& rec = gSpuChannels[v->channel];
    rec.bank = static_cast<int8_t>(bankSlot);
    rec.patch = patch;
    // A channel that is already sounding gets the new pitch at once, and only if it differs.
    if (rec.pitch != v->pitch && rec.state == kSpuPlaying && rec.handle >= 0) {
        rec.pitch = v->pitch;
        SNDSYS_entercritical();
        SNDpitchmult(rec.handle, rec.pitch);
        SNDSYS_leavecritical();
    }
    p->voices[chosen] = v;
    // Kept for one-shot and looping patches alike; VoiceEndCB decides whether it outlives the
    // voice.
    p->seq.pendingKeyOn[chosen] = cmd;
    ++p->liveVoices;
    p->seq.roundRobin = static_cast<uint8_t>((chosen + 1) % slots);
    p->pitchModSet = 0;
    AudReport r{};
    r.kind = AudReport::kKeyOn;
    r.emitter = inst ? Trk_EmitterOf(inst) : kAudNoEmitter;
    r.track = p->trackNo;
    r.patch = patch;
    r.volume = volume;
    Aud_Report(r);
}

void VoiceEndCB(TVoice_S* voice, int32_t reason) {
    TPerf_S* p = voice->user.get();
    // A voice that OnKeyOn cut loose has no user and changes nothing here.
    if (!p || p->state == kPerfFree) return;
    const uint8_t s = voice->userSlot;
    if (p->liveVoices) --p->liveVoices;
    // The end of the last voice turns a finished performance into a stopped one, for which
    // Seq_Tick returns false.
    if (p->state == kPerfFinished && p->liveVoices == 0) p->state = kPerfStopped;
    if (s < 8 && p->voices[s].get() == voice) {
        p->voices[s] = nullptr;
        // A looping voice that ended with reason 1 keeps its key-on, so CheckForStolenLoopers can
        // start it again; any other end clears the entry and frees the slot for new key-ons.
        if (!(reason == 1 && (voice->flags & kVocLooping))) p->seq.pendingKeyOn[s] = nullptr;
    }
}
