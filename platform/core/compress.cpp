/*
 * Packs a byte string into a zlib stream in one call and unpacks it chunk by chunk, since the
 * unpacked size is not known in advance.
 */
#include "platform/core/compress.h"

#include <zlib.h>

namespace nk {

std::string deflate_bytes(const std::string& raw) {
    // The worst-case size, so one call has enough room; compress2 then stores the real length in
    // size and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::string> inflate_bytes(const std::string& packed, size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    // Input that is cut short ends the loop as well: with nothing left to read, inflate returns
    // Z_BUF_ERROR instead of Z_OK.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        // Checked after each chunk, so out passes the limit by at most one buffer.
        if (out.size() > limit) {
            rc = Z_DATA_ERROR;
            break;
        }
    }
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    // Bytes after the end of the stream mean the file is not what was written.
    if (rc != Z_STREAM_END || trailing) return std::nullopt;
    return out;
}

}  // namespace nk
