/*
 * Runs a session's talk with its meeting server over the game's own link. beginMeeting arms it,
 * and each meetTurn takes the server's events, then moves the punching on, then feeds the
 * watchers. MeetRecord's step decides which messages count: a host goes from Greeting through
 * Registered and Punching to Linked, while a guest skips Registered. Until Linked, a refusal or
 * the loss of the server fails the whole session; afterwards the game has its own link. closeLink
 * calls meetLeave while the link is still open, so that the goodbye can go out.
 */
#include "online/meet_client.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/byte_codec.h"
#include "online/session_record.h"

namespace vx {

namespace {

OnlineSession& session() { return onlineSession; }
MeetRecord& meet() { return onlineSession.meet; }

// Events of the server taken in one turn at most.
constexpr int kServerEventsPerTurn = 64;

bool sendMeet(const MeetMessage& message) {
    // Once serverGone is set this sends nothing and returns false, so callers need not test it
    // first.
    return !meet().serverGone && sendMeetMessage(session().link, message, meet().bytes);
}

bool sendKind(MeetKind kind) {
    MeetMessage message;
    message.kind = kind;
    return sendMeet(message);
}

// "a.b.c.d" as the protocol's number; 0 for anything else.
uint32_t dottedAddress(const char* text) {
    uint32_t ip = 0;
    for (int part = 0; part < 4; ++part) {
        uint32_t value = 0;
        int digits = 0;
        for (; *text >= '0' && *text <= '9' && digits < 3; ++text, ++digits) value = value * 10 + uint32_t(*text - '0');
        // A part needs one to three digits and a value up to 255, then a dot, or the end of the
        // text after the fourth. "1.2.3" stops here at its third part, before the pointer could
        // step past the terminator.
        if (digits == 0 || value > 255 || *text != (part < 3 ? '.' : 0)) return 0;
        if (part < 3) ++text;
        ip = ip << 8 | value;
    }
    return ip;
}

// This machine's own addresses on its network, with the game socket's port:
// a peer behind the same router reaches it only there.
MeetAddressList ownAddresses() {
    MeetAddressList list;
    char texts[kMeetMaxAddresses][16];
    const int count = plat::netLocalAddresses(texts, int(kMeetMaxAddresses));
    const uint16_t port = plat::netLocalPort(session().link);
    for (int i = 0; i < count; ++i) {
        const uint32_t ip = dottedAddress(texts[i]);
        // An address that does not parse is left out and takes no slot, so the list has no gaps.
        if (ip) list.at[list.count++] = {ip, port};
    }
    return list;
}

// The first message depends on the part played: a host registers with its version, a guest joins
// with its code. Both carry this machine's own addresses, for the other to try.
void sendFirst() {
    OnlineSession& s = session();
    MeetMessage message;
    message.protocol = kMeetProtocolVersion;
    message.addresses = ownAddresses();
    if (s.status.hosting) {
        message.kind = MeetKind::Register;
        // The copy takes the whole array, so both version fields must have the same size.
        static_assert(sizeof message.version == sizeof s.status.ourVersion);
        std::memcpy(message.version, s.status.ourVersion, sizeof message.version);
    } else {
        message.kind = MeetKind::Join;
        std::memcpy(message.code, meet().code, sizeof message.code);
    }
    sendMeet(message);
}

std::string refusalText(MeetRefusal reason) {
    switch (reason) {
    case MeetRefusal::NoGame: return "no game waits for a player under the code " + std::string(meet().code);
    case MeetRefusal::Version: return "it speaks another version of the meeting protocol";
    case MeetRefusal::TooMany: return "too many attempts from this address: wait a minute";
    case MeetRefusal::Full: return "it is full";
    case MeetRefusal::BadMessage: return "it did not understand this machine";
    }
    // Reached only by a reason outside the cases above.
    return "it refused";
}

// Before the session has its link, the server's failure is the session's.
void failMeeting(const std::string& why) {
    // These are the phases greetingTurn also uses when nobody joins a host or a guest gets no
    // answer.
    const OnlinePhase phase = session().status.hosting ? OnlinePhase::NoPeer : OnlinePhase::Unreachable;
    failOnline(phase, why);
}

void paired(const MeetMessage& message) {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    // Room for the message's one address and a full list of kMeetMaxAddresses.
    plat::NetAddress candidates[1 + kMeetMaxAddresses];
    int count = 0;
    candidates[count++] = {message.address.ip, message.address.port};
    for (uint8_t i = 0; i < message.addresses.count; ++i)
        candidates[count++] = {message.addresses.at[i].ip, message.addresses.at[i].port};
    // The token is kept because opening the relay needs it, for the host just below and for the
    // guest later in punchingTurn.
    m.token = message.number;
    m.pairedMs = onlineNow();
    m.relayAllowed = message.relayAllowed;
    m.step = MeetStep::Punching;
    // With relayOnly no punching starts, and punchingTurn treats the direct path as failed without
    // asking for a result.
    if (!s.options.relayOnly) plat::netPunch(s.link, candidates, count, m.token);
    // The host takes whichever link the guest chooses: its end of the relay
    // is open from the start.
    if (s.status.hosting && m.relayAllowed) {
        MeetMessage open;
        open.kind = MeetKind::RelayOpen;
        open.number = m.token;
        sendMeet(open);
    }
    // The guest's time to join counts from here: the server's part is done.
    if (!s.status.hosting) s.beganMs = onlineNow();
}

// s.link is replaced only when the relayed link was made; otherwise the old one stays there for
// closeLink. peerOpened is true on the host, which comes here because the guest's opening has
// arrived, and false on the guest, which goes first.
void relayLink(bool peerOpened) {
    OnlineSession& s = session();
    plat::NetLink* relayed = plat::netRelay(s.link, meetRelayCodec, peerOpened);
    if (!relayed) {
        failMeeting("the link through " + meetServerName(meet()) + " could not be made");
        return;
    }
    s.link = relayed;
    s.status.relayed = true;
    meet().step = MeetStep::Linked;
}

// Apart from the check, which is answered in any step, a message counts only in the step it
// belongs to, so a repeated or late one changes nothing. What does not decode is ignored.
void takeServerMessage(const plat::NetEvent& e) {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    MeetMessage message;
    if (!decodeMeet(e.data, e.size, message)) return;
    switch (message.kind) {
    case MeetKind::Check: proveToServer(s.link, message, m.bytes); break;
    case MeetKind::Registered:
        if (s.status.hosting && m.step == MeetStep::Greeting) {
            std::memcpy(s.status.code, message.code, sizeof s.status.code);
            m.step = MeetStep::Registered;
        }
        break;
    case MeetKind::Paired:
        // A host must have its code before it can be paired; a guest gets no Registered message
        // and is paired straight from Greeting.
        if ((s.status.hosting && m.step == MeetStep::Registered) || (!s.status.hosting && m.step == MeetStep::Greeting))
            paired(message);
        break;
    case MeetKind::Refused:
        // Once linked, the session no longer depends on the server's consent, so a refusal is
        // ignored.
        if (m.step != MeetStep::Linked) failMeeting(meetServerName(m) + " refused: " + refusalText(message.reason));
        break;
    case MeetKind::Relay:
        // The host goes over to the relay only while no direct peer has connected, which the phase
        // Waiting shows, and only for a packet that opens a link.
        if (s.status.hosting && m.step == MeetStep::Punching && s.status.phase == OnlinePhase::Waiting &&
            plat::netRelayOpening(meetRelayCodec, e.data, e.size))
            relayLink(true);
        break;
    default: break;
    }
}

void serverGone(plat::NetEventKind kind) {
    MeetRecord& m = meet();
    // Set before anything else: it ends the event loop in meetTurn and silences every later
    // sendMeet.
    m.serverGone = true;
    if (m.step == MeetStep::Linked) return;  // a direct game plays on; a relayed one hears it from its link
    failMeeting(kind == plat::NetEventKind::Unreachable ? meetServerName(m) + " does not answer"
                                                       : meetServerName(m) + " has gone");
}

// The guest chooses the path: the first address that answered, or the server.
void punchingTurn() {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    if (s.status.hosting) {
        // The host chooses nothing. A phase other than Waiting means that the guest has connected
        // to its link directly.
        if (s.status.phase != OnlinePhase::Waiting) m.step = MeetStep::Linked;
        return;
    }
    plat::NetAddress found;
    switch (s.options.relayOnly ? plat::NetPunchResult::Failed : plat::netPunchResult(s.link, &found)) {
    case plat::NetPunchResult::Trying: return;
    case plat::NetPunchResult::Found:
        if (plat::netConnectPeer(s.link, found)) m.step = MeetStep::Linked;
        else failMeeting("the host's address could not be connected to");
        return;
    case plat::NetPunchResult::Failed:
        // Without a direct path the relay is the last resort, so a server that does not offer it
        // ends the session here.
        if (!m.relayAllowed) {
            failMeeting((s.options.relayOnly ? std::string("no relay was asked for, and ") : "no direct path to the host, and ") + meetServerName(m) + " relays nothing");
            return;
        }
        MeetMessage open;
        open.kind = MeetKind::RelayOpen;
        open.number = m.token;
        // The opening with the pairing's token goes to the server before relayLink replaces s.link
        // and addresses the peer through it.
        sendMeet(open);
        relayLink(false);
        return;
    }
}

// The end of the first frame of the packed frames at r, or false.
bool skipFrame(ByteReader& r) {
    uint64_t count = 0, value = 0;
    // A packed frame is a count followed by three varints for each message: a count of 2 means six
    // more values, a count of 0 none. The limit on the count also bounds the loop below.
    if (!r.varint(count, kMeetMaxFrameMessages)) return false;
    for (uint64_t i = 0; i < 3 * count; ++i)
        if (!r.varint(value)) return false;
    return true;
}

// The confirmed frames not yet sent, in chunks; all of them when `all`.
void sendFrames(bool all) {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    const OnlineRecording& rec = s.recording;
    // During play, fewer than kWatchedChunkFrames waiting frames are held back: 9 stay, 10 or more
    // go. With all set, even a single frame goes.
    while (!m.serverGone && rec.frameCount > m.framesSent &&
           (all || rec.frameCount - m.framesSent >= kWatchedChunkFrames)) {
        ByteReader r(rec.frames.data() + m.frameBytesSent, rec.frames.size() - m.frameBytesSent);
        uint32_t count = 0;
        size_t size = 0;
        while (m.framesSent + count < rec.frameCount && count < kMeetMaxChunkFrames) {
            // The drop in r.left() is the frame's length in bytes, since skipFrame reads exactly
            // one frame.
            const size_t before = r.left();
            if (!skipFrame(r)) break;
            // A frame that would overfill the chunk is not counted. The next round starts a new
            // reader at frameBytesSent and so begins with that frame.
            if (size + before - r.left() > kMeetMaxChunkBytes) break;
            size += before - r.left();
            ++count;
        }
        // A frame the watchers' form cannot carry ends their copy here.
        if (count == 0) {
            m.framesSent = rec.frameCount;
            m.frameBytesSent = rec.frames.size();
            return;
        }
        MeetMessage frames;
        frames.kind = MeetKind::WatchedFrames;
        frames.first = m.framesSent;
        frames.count = count;
        // Points into the recording without a copy; sendMeet encodes it into the record's bytes
        // before anything can be appended.
        frames.data = rec.frames.data() + m.frameBytesSent;
        frames.size = size;
        sendMeet(frames);
        // Both counters move together, so frameBytesSent stays the offset at which frame
        // framesSent begins.
        m.framesSent += count;
        m.frameBytesSent += size;
    }
}

// The host's copy for watchers; it never waits on them.
void watchersTurn() {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    // Only the host sends a copy, and after gameEndedSent there is nothing more to do.
    if (!s.status.hosting || m.serverGone || m.gameEndedSent) return;
    const bool inGame = onlineInGame(s.status.phase);
    if (!m.gameStartedSent) {
        if (!inGame) return;
        MeetMessage started;
        started.kind = MeetKind::GameStarted;
        std::memcpy(started.code, s.status.code, sizeof started.code);
        // The watchers need this order: the game's code, then the state it began from, then frames
        // to run on that state.
        sendMeet(started);
        MeetMessage start;
        start.kind = MeetKind::WatchedStart;
        start.data = s.recording.start.data();
        start.size = s.recording.start.size();
        sendMeet(start);
        m.gameStartedSent = true;
    }
    // Out of the game no more frames will fill a chunk, so the remainder goes at once: 4 frames
    // left over are sent here, ahead of GameEnded.
    sendFrames(!inGame);
    if (!inGame) {
        sendKind(MeetKind::GameEnded);
        m.gameEndedSent = true;
    }
}

bool wrapRelay(const uint8_t* payload, size_t size, std::vector<uint8_t>& out) {
    MeetMessage message;
    message.kind = MeetKind::Relay;
    message.data = payload;
    message.size = size;
    return encodeMeet(message, out);
}

bool unwrapRelay(const uint8_t* data, size_t size, const uint8_t** payload, size_t* payloadSize) {
    // The size is tested first because an empty packet has no kind byte; the kind then turns other
    // messages away without a full decode.
    if (size < 1 || data[0] != uint8_t(MeetKind::Relay)) return false;
    MeetMessage message;
    if (!decodeMeet(data, size, message)) return false;
    *payload = message.data;
    *payloadSize = message.size;
    return true;
}

// The end is the kind byte alone; a longer packet with the same first byte does not count.
bool relayEnded(const uint8_t* data, size_t size) { return size == 1 && data[0] == uint8_t(MeetKind::RelayEnded); }

}  // namespace

const plat::NetRelayCodec meetRelayCodec = {wrapRelay, unwrapRelay, relayEnded};

// A message that does not encode is not sent. The caller's buffer is filled anew on each call, so
// it can serve for every message.
bool sendMeetMessage(plat::NetLink* link, const MeetMessage& message, std::vector<uint8_t>& bytes) {
    return encodeMeet(message, bytes) && plat::netServerSend(link, bytes.data(), bytes.size(), true);
}

void proveToServer(plat::NetLink* link, const MeetMessage& check, std::vector<uint8_t>& bytes) {
    MeetMessage proof;
    proof.kind = MeetKind::Proof;
    // The proof is the check's own number sent back.
    proof.number = check.number;
    sendMeetMessage(link, proof, bytes);
}

std::string meetServerName(const MeetRecord& m) {
    return std::string("the meeting server ") + m.server + ":" + std::to_string(m.serverPort);
}

// Nothing is sent yet: the first message waits for the server's Connected event in meetTurn. A
// null code means hosting, and status.code is then filled when the server's Registered arrives; a
// guest shows its code at once.
void beginMeeting(const char* server, uint16_t serverPort, const char* code) {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    m.step = MeetStep::Greeting;
    std::snprintf(m.server, sizeof m.server, "%s", server);
    m.serverPort = serverPort;
    if (code) std::snprintf(m.code, sizeof m.code, "%s", code);
    s.status.met = true;
    if (code) std::memcpy(s.status.code, m.code, sizeof s.status.code);
}

void meetTurn() {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    if (m.step == MeetStep::Off || onlineFailed(s.status.phase)) return;
    if (!s.link) {
        // The host dropped a joiner that never greeted: its code is spent.
        if (s.status.phase == OnlinePhase::Waiting) failMeeting("the other player did not greet in time");
        return;
    }
    // The loop ends early when an event fails the session or the server goes, as both tests are
    // repeated each time round.
    for (int i = 0; i < kServerEventsPerTurn && !m.serverGone && !onlineFailed(s.status.phase); ++i) {
        const plat::NetEvent e = plat::netServerService(s.link, 0);
        if (e.kind == plat::NetEventKind::None) break;
        switch (e.kind) {
        case plat::NetEventKind::Connected: sendFirst(); break;
        case plat::NetEventKind::Received: takeServerMessage(e); break;
        default: serverGone(e.kind); break;
        }
    }
    if (onlineFailed(s.status.phase)) return;
    // Comes after the server's messages, so a pairing taken in this turn is acted on at once.
    if (m.step == MeetStep::Punching) punchingTurn();
    // Linked alone may still mean connecting; the path is reported once, when the phase shows that
    // the peers have met.
    if (m.step == MeetStep::Linked && !s.status.linked && s.status.phase != OnlinePhase::Waiting &&
        s.status.phase != OnlinePhase::Connecting) {
        s.status.linked = true;
        std::fprintf(stderr, "vrillox: the link to the other machine is %s, %u ms after the pairing\n",
                     s.status.relayed ? "relayed" : "direct", unsigned(onlineNow() - m.pairedMs));
    }
    watchersTurn();
}

void meetLeave() {
    OnlineSession& s = session();
    MeetRecord& m = meet();
    if (m.step == MeetStep::Off || m.serverGone || !s.link) return;
    // If the link closes before watchersTurn saw the game end, the remaining frames and GameEnded
    // are sent here, and the flag keeps them from going twice.
    if (s.status.hosting && m.gameStartedSent && !m.gameEndedSent) {
        sendFrames(true);
        sendKind(MeetKind::GameEnded);
        m.gameEndedSent = true;
    }
    sendKind(MeetKind::Bye);
    // After the goodbye nothing more may go to the server, and a second call returns at the top.
    m.serverGone = true;
}

}  // namespace vx
