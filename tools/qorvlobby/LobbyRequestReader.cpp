/*
 * Assembles requests from a stream that may be cut anywhere, gathering the type first, then the
 * body. feed() stops after one whole request, so the caller must handle it and call next() before
 * feeding the rest.
 */
#include "tools/qorvlobby/LobbyRequestReader.h"

#include <cstring>

#include "engine/ByteOrder.h"

namespace lobbyserver {

size_t LobbyRequestReader::feed(const unsigned char* data, size_t size) {
    size_t taken = 0;
    while (!ready_ && !broken_ && taken < size) {
        if (typeHave_ < kLobbyTypeSize) {
            type_[typeHave_++] = data[taken++];
            if (typeHave_ < kLobbyTypeSize) continue;
            request_.type = loadI32(type_);
            request_.size = lobbyRequestBodySize(request_.type);
            bodyHave_ = 0;
            if (request_.size == 0) {
                broken_ = true;
                break;
            }
            continue;
        }
        size_t n = request_.size - bodyHave_;
        // Bytes beyond this body belong to the next request and stay with the caller.
        if (n > size - taken) n = size - taken;
        std::memcpy(request_.body + bodyHave_, data + taken, n);
        bodyHave_ += n;
        taken += n;
        if (bodyHave_ == request_.size) ready_ = true;
    }
    return taken;
}

void LobbyRequestReader::next() {
    ready_ = false;
    typeHave_ = 0;
    bodyHave_ = 0;
}

}  // namespace lobbyserver
