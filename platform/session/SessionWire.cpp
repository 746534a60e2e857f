/*
 * Turns the session structures into fixed-layout datagrams and back. Apart from the one-byte
 * inLine datagram, writing runs a WireOut cursor over the caller's buffer; reading checks lengths,
 * then takes the fields in the same order through WireIn. Neither cursor checks bounds, so a
 * layout change has to touch the writer, the reader and the size constant together. When a read
 * returns false its output may already be partly filled, so callers should use it only after true.
 */
#include "platform/session/SessionWire.h"

#include <sys/random.h>

#include <cstring>
#include <random>

namespace platform {

namespace {

// Queries and answers are both 138 bytes long, so the last magic byte is what keeps one from being
// read as the other.
constexpr uint8_t kQueryMagic[4] = {'Q', 'R', 'V', '?'};
constexpr uint8_t kAnswerMagic[4] = {'Q', 'R', 'V', '!'};
constexpr uint16_t kDiscoveryVersion = 2;
constexpr size_t kQueryFieldsSize = 24;  // magic, version, provider, a zero, the application
// Guards the padding length in writeDiscoveryQuery, an unsigned subtraction that would wrap to a
// huge count if the fields outgrew the datagram.
static_assert(kQueryFieldsSize <= kDiscoveryQuerySize);

// A cursor over a fixed buffer; the writers size their buffers exactly, the readers check
// the length before they start.
class WireOut {
public:
    explicit WireOut(uint8_t* p) : p_(p) {}
    void u8(uint8_t v) { p_[n_++] = v; }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    // Low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void bytes(const void* src, size_t size) {
        std::memcpy(p_ + n_, src, size);
        n_ += size;
    }
    // The copy through a zeroed buffer cuts long text and keeps stray bytes behind the terminator
    // off the wire. The buffer holds 70 bytes, so size must not exceed that; the two sizes in use
    // are 70 and 32.
    void text(const char* field, size_t size) {
        char bounded[kSessionNameSize] = {};
        copyBoundedText(bounded, size, field);
        bytes(bounded, size);
    }
    size_t size() const { return n_; }

private:
    uint8_t* p_;
    size_t n_ = 0;
};

class WireIn {
public:
    explicit WireIn(const uint8_t* p) : p_(p) {}
    uint8_t u8() { return p_[n_++]; }
    uint16_t u16() {
        // The low byte is read in its own statement because the order of two u8 calls inside one
        // expression is unspecified.
        uint16_t v = u8();
        return static_cast<uint16_t>(v | u8() << 8);
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(u8()) << (8 * i);
        return v;
    }
    void bytes(void* dst, size_t size) {
        std::memcpy(dst, p_ + n_, size);
        n_ += size;
    }
    // A text field: whatever bytes it holds, read back zero-terminated.
    void text(char* field, size_t size) {
        bytes(field, size);
        // Overwrites the last byte, so a field that arrives without a terminator loses its final
        // character but stays a bounded string.
        field[size - 1] = 0;
    }

private:
    const uint8_t* p_;
    size_t n_ = 0;
};

// One upper bound is enough because the enum runs 0, 1 without gaps; a provider added after lan
// would be refused until this names it.
bool validProvider(uint8_t v) { return v <= static_cast<uint8_t>(SessionProvider::lan); }

// getrandom may deliver fewer bytes than asked, so the loop continues behind what it has. On an
// error or interrupt the remaining bytes come from std::random_device, one call per byte.
void fillRandom(void* out, size_t size) {
    auto* p = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(p + done, size - done, 0);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done < size) {
        std::random_device device;
        for (; done < size; ++done) p[done] = static_cast<uint8_t>(device());
    }
}

}  // namespace

bool SessionId::isZero() const {
    for (uint8_t b : bytes)
        if (b) return false;
    return true;
}

SessionId newSessionId() {
    SessionId id;
    fillRandom(id.bytes, sizeof id.bytes);
    return id;
}

// Draws again on 0, which readLinkDatagram refuses as the id in playerJoined and playerLeft and as
// either id at the head of a welcome.
uint32_t randomPlayerId() {
    uint32_t id = 0;
    while (id == 0) fillRandom(&id, sizeof id);
    return id;
}

void copyBoundedText(char* field, size_t fieldSize, const char* text) {
    std::memset(field, 0, fieldSize);
    if (!text || fieldSize == 0) return;
    // Leaves room for the terminator the memset has already placed: a 32-byte field takes at most
    // 31 bytes of text.
    size_t n = strnlen(text, fieldSize - 1);
    std::memcpy(field, text, n);
}

size_t writeDiscoveryQuery(const DiscoveryQuery& query, uint8_t out[kDiscoveryQuerySize]) {
    WireOut w(out);
    w.bytes(kQueryMagic, 4);
    w.u16(kDiscoveryVersion);
    w.u8(static_cast<uint8_t>(query.provider));
    w.u8(0);
    w.bytes(query.application.bytes, 16);
    // Fills bytes 24 to 137, 114 zeros, which readDiscoveryQuery insists on.
    std::memset(out + w.size(), 0, kDiscoveryQuerySize - w.size());
    return kDiscoveryQuerySize;
}

bool readDiscoveryQuery(const uint8_t* data, size_t size, DiscoveryQuery& query) {
    // The size test comes first so that memcmp does not look past a short datagram.
    if (size != kDiscoveryQuerySize || std::memcmp(data, kQueryMagic, 4) != 0) return false;
    WireIn r(data + 4);
    if (r.u16() != kDiscoveryVersion) return false;
    uint8_t provider = r.u8();
    r.u8();
    if (!validProvider(provider)) return false;
    query.provider = static_cast<SessionProvider>(provider);
    r.bytes(query.application.bytes, 16);
    // The padding is zero: a datagram of that size that carries more is no query of ours.
    for (size_t i = kQueryFieldsSize; i < size; ++i)
        if (data[i] != 0) return false;
    return true;
}

size_t writeDiscoveryAnswer(SessionProvider provider, const SessionInfo& info, uint8_t out[kDiscoveryAnswerSize]) {
    WireOut w(out);
    w.bytes(kAnswerMagic, 4);
    w.u16(kDiscoveryVersion);
    w.u8(static_cast<uint8_t>(provider));
    w.u8(0);
    w.bytes(info.instance.bytes, 16);
    w.bytes(info.application.bytes, 16);
    w.u32(info.flags);
    w.u32(info.maxPlayers);
    w.u32(info.currentPlayers);
    for (uint32_t u : info.user) w.u32(u);
    w.text(info.name, kSessionNameSize);
    // Comes to 138: 8 bytes of head, 32 of ids, 12 of flags and player counts, 16 of user words
    // and 70 of name.
    return w.size();
}

bool readDiscoveryAnswer(const uint8_t* data, size_t size, SessionProvider& provider, SessionInfo& info) {
    if (size != kDiscoveryAnswerSize || std::memcmp(data, kAnswerMagic, 4) != 0) return false;
    WireIn r(data + 4);
    if (r.u16() != kDiscoveryVersion) return false;
    uint8_t kind = r.u8();
    r.u8();
    if (!validProvider(kind)) return false;
    provider = static_cast<SessionProvider>(kind);
    r.bytes(info.instance.bytes, 16);
    r.bytes(info.application.bytes, 16);
    info.flags = r.u32();
    info.maxPlayers = r.u32();
    info.currentPlayers = r.u32();
    for (uint32_t& u : info.user) u = r.u32();
    r.text(info.name, kSessionNameSize);
    return true;
}

// Writes the 5-byte head alone; the payload has to follow it directly, since readLinkDatagram
// takes it from offset 5.
size_t writeEnvelope(uint32_t id, uint8_t out[kEnvelopeSize]) {
    WireOut w(out);
    w.u8(static_cast<uint8_t>(LinkKind::message));
    w.u32(id);
    return w.size();
}

size_t writeJoin(const JoinRequest& join, uint8_t out[kJoinSize]) {
    WireOut w(out);
    w.u8(static_cast<uint8_t>(LinkKind::join));
    w.bytes(join.application.bytes, 16);
    w.bytes(join.instance.bytes, 16);
    w.text(join.name, kPlayerNameSize);
    return w.size();
}

size_t writeRefusal(JoinRefusal why, uint8_t out[kRefusalSize]) {
    WireOut w(out);
    w.u8(static_cast<uint8_t>(LinkKind::refusal));
    w.u8(static_cast<uint8_t>(why));
    return w.size();
}

size_t writePlayerJoined(const PlayerEntry& player, uint32_t playerCount, uint8_t out[kPlayerJoinedSize]) {
    WireOut w(out);
    w.u8(static_cast<uint8_t>(LinkKind::playerJoined));
    w.u32(player.id);
    w.u32(playerCount);
    w.text(player.name, kPlayerNameSize);
    return w.size();
}

size_t writePlayerLeft(uint32_t id, uint8_t out[kPlayerLeftSize]) {
    WireOut w(out);
    w.u8(static_cast<uint8_t>(LinkKind::playerLeft));
    w.u32(id);
    return w.size();
}

size_t writeInLine(uint8_t out[kInLineSize]) {
    out[0] = static_cast<uint8_t>(LinkKind::inLine);
    return kInLineSize;
}

size_t writeWelcome(const Welcome& welcome, uint8_t out[kWelcomeMaxSize]) {
    WireOut w(out);
    // Clamped once and used for both the count byte and the loop, so the two agree and the entries
    // fit the buffer: 16 players give 10 + 16 * 36 = 586 bytes.
    int count = welcome.count < 0 ? 0 : (welcome.count > kMaxSessionPlayers ? kMaxSessionPlayers : welcome.count);
    w.u8(static_cast<uint8_t>(LinkKind::welcome));
    w.u32(welcome.yourId);
    w.u32(welcome.hostId);
    w.u8(static_cast<uint8_t>(count));
    for (int i = 0; i < count; ++i) {
        w.u32(welcome.players[i].id);
        w.text(welcome.players[i].name, kPlayerNameSize);
    }
    return w.size();
}

bool readLinkDatagram(const uint8_t* data, size_t size, LinkDatagram& out) {
    if (size < 1) return false;
    WireIn r(data + 1);
    switch (static_cast<LinkKind>(data[0])) {
    case LinkKind::message:
        // Accepts 6 to 1045 bytes: the envelope and 1 to 1040 of payload.
        if (size <= kEnvelopeSize || size > kEnvelopeSize + kSessionMessageMax) return false;
        out.id = r.u32();
        out.payload = data + kEnvelopeSize;
        out.payloadSize = static_cast<int>(size - kEnvelopeSize);
        break;
    case LinkKind::join:
        if (size != kJoinSize) return false;
        r.bytes(out.join.application.bytes, 16);
        r.bytes(out.join.instance.bytes, 16);
        r.text(out.join.name, kPlayerNameSize);
        break;
    case LinkKind::welcome: {
        if (size < kWelcomeHeadSize) return false;
        out.welcome.yourId = r.u32();
        out.welcome.hostId = r.u32();
        int count = r.u8();
        // The limit keeps the loop inside the players array; the size then has to match exactly,
        // so 2 players need 10 + 2 * 36 = 82 bytes.
        if (count > kMaxSessionPlayers || size != kWelcomeHeadSize + count * kWelcomeEntrySize) return false;
        if (out.welcome.yourId == 0 || out.welcome.hostId == 0) return false;
        out.welcome.count = count;
        for (int i = 0; i < count; ++i) {
            out.welcome.players[i].id = r.u32();
            r.text(out.welcome.players[i].name, kPlayerNameSize);
        }
        break;
    }
    case LinkKind::refusal: {
        if (size != kRefusalSize) return false;
        uint8_t why = r.u8();
        // These bounds mirror the JoinRefusal values, so a new reason needs a wider range here.
        if (why < 1 || why > 3) return false;
        out.refusal = static_cast<JoinRefusal>(why);
        break;
    }
    case LinkKind::playerJoined:
        if (size != kPlayerJoinedSize) return false;
        out.id = r.u32();
        out.playerCount = r.u32();
        r.text(out.name, kPlayerNameSize);
        if (out.id == 0) return false;
        break;
    case LinkKind::playerLeft:
        if (size != kPlayerLeftSize) return false;
        out.id = r.u32();
        if (out.id == 0) return false;
        break;
    case LinkKind::inLine:
        if (size != kInLineSize) return false;
        break;
    default:
        return false;
    }
    // Set last, so a refused datagram leaves the old kind in place even though other fields may
    // have changed.
    out.kind = static_cast<LinkKind>(data[0]);
    return true;
}

}  // namespace platform
