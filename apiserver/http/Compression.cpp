#include "http/Compression.h"

#include "Error.h"

#include <QList>
#include <libdeflate.h>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <zstd.h>

namespace orv::server {

namespace {

struct CompressorFree
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A compressor holds its tables (a few hundred KB); each worker thread keeps one per level.
libdeflate_compressor* compressor(int level)
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> fast, small;
    auto& slot = level == 1 ? fast : small;
    if (!slot) slot.reset(libdeflate_alloc_compressor(level));
    if (!slot) throw Error("Falha ao compactar a resposta.");
    return slot.get();
}

// Large answers (listings of a month, of every client) go at the fastest level: the time is the
// clerk's, and that level still shrinks a data-set document about ten times.
bool large(const QByteArray& data)
{
    return data.size() > 256 * 1024;
}

// Each coding named in the header, with its weight (q=0 refuses it).
bool listed(const QByteArray& acceptEncoding, const char* coding)
{
    for (const QByteArray& item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        if (parts.first().trimmed().toLower() != coding) continue;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray p = parts[i].trimmed().toLower();
            if (p.startsWith("q=")) return p.mid(2).trimmed().toDouble() > 0;
        }
        return true;
    }
    return false;
}

} // namespace

Coding chooseCoding(const QByteArray& acceptEncoding)
{
    if (listed(acceptEncoding, "zstd")) return Coding::Zstd;
    if (listed(acceptEncoding, "gzip")) return Coding::Gzip;
    return Coding::Identity;
}

QByteArray codingName(Coding coding)
{
    switch (coding) {
    case Coding::Gzip:
        return "gzip";
    case Coding::Zstd:
        return "zstd";
    case Coding::Identity:
        break;
    }
    return {};
}

QByteArray compress(const QByteArray& data, Coding coding)
{
    switch (coding) {
    case Coding::Gzip:
        return gzipCompress(data);
    case Coding::Zstd:
        return zstdCompress(data);
    case Coding::Identity:
        break;
    }
    return data;
}

namespace {

struct ZstdFree
{
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// One frame of data[from, from + size) appended to 'out' (sized for it beforehand at 'at').
size_t zstdFrame(ZSTD_CCtx* c, const QByteArray& data, qsizetype from, qsizetype size, char* at, size_t room,
                 int level)
{
    const size_t written = ZSTD_compressCCtx(c, at, room, data.constData() + from, size_t(size), level);
    if (ZSTD_isError(written)) throw Error("Falha ao compactar a resposta.");
    return written;
}

} // namespace

QByteArray zstdCompress(const QByteArray& data)
{
    thread_local std::unique_ptr<ZSTD_CCtx, ZstdFree> context(ZSTD_createCCtx());
    if (!context) throw Error("Falha ao compactar a resposta.");
    const int level = large(data) ? 1 : 3;
    QByteArray out;
    // Answers of megabytes (every client) are packed in two halves at once, one frame each: a
    // zstd body may hold several frames, and decoders give their contents one after the other.
    if (data.size() < 4 * 1024 * 1024) {
        out.resize(qsizetype(ZSTD_compressBound(size_t(data.size()))));
        out.resize(qsizetype(
            zstdFrame(context.get(), data, 0, data.size(), out.data(), size_t(out.size()), level)));
        return out;
    }
    const qsizetype half = data.size() / 2;
    const size_t room1 = ZSTD_compressBound(size_t(half)), room2 = ZSTD_compressBound(size_t(data.size() - half));
    out.resize(qsizetype(room1 + room2));
    size_t second = 0;
    std::exception_ptr failed;
    std::thread helper([&] {
        try {
            std::unique_ptr<ZSTD_CCtx, ZstdFree> own(ZSTD_createCCtx());
            if (!own) throw Error("Falha ao compactar a resposta.");
            second = zstdFrame(own.get(), data, half, data.size() - half, out.data() + room1, room2, level);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    size_t first = 0;
    try {
        first = zstdFrame(context.get(), data, 0, half, out.data(), room1, level);
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failed) std::rethrow_exception(failed);
    std::memmove(out.data() + first, out.data() + room1, second);
    out.resize(qsizetype(first + second));
    return out;
}

QByteArray zstdDecompress(const QByteArray& data)
{
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> d(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!d) return {};
    QByteArray out;
    ZSTD_inBuffer in{data.constData(), size_t(data.size()), 0};
    size_t pending = 1;
    bool full = false;
    while (in.pos < in.size || full) { // frame after frame, until the input is used up
        const qsizetype at = out.size();
        out.resize(at + qsizetype(ZSTD_DStreamOutSize()));
        ZSTD_outBuffer o{out.data() + at, ZSTD_DStreamOutSize(), 0};
        pending = ZSTD_decompressStream(d.get(), &o, &in);
        if (ZSTD_isError(pending)) return {};
        full = o.pos == o.size;
        out.resize(at + qsizetype(o.pos));
    }
    return pending == 0 ? out : QByteArray();
}

QByteArray gzipCompress(const QByteArray& data)
{
    libdeflate_compressor* c = compressor(large(data) ? 1 : 6);
    QByteArray out;
    out.resize(qsizetype(libdeflate_gzip_compress_bound(c, size_t(data.size()))));
    const size_t written =
        libdeflate_gzip_compress(c, data.constData(), size_t(data.size()), out.data(), size_t(out.size()));
    if (written == 0) throw Error("Falha ao compactar a resposta.");
    out.resize(qsizetype(written));
    return out;
}

QByteArray gzipDecompress(const QByteArray& data)
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    if (!d || data.size() < 18) return {};
    // The gzip trailer holds the inflated size modulo 2^32; a member that lies about it fails the
    // checks below rather than overrunning anything.
    const auto* tail = reinterpret_cast<const unsigned char*>(data.constData() + data.size() - 4);
    size_t expected = size_t(tail[0]) | size_t(tail[1]) << 8 | size_t(tail[2]) << 16 | size_t(tail[3]) << 24;
    QByteArray out;
    for (size_t room = expected ? expected : 64 * 1024; room <= (size_t(1) << 32); room *= 4) {
        out.resize(qsizetype(room));
        size_t inflated = 0;
        const auto rc = libdeflate_gzip_decompress(d.get(), data.constData(), size_t(data.size()), out.data(),
                                                   room, &inflated);
        if (rc == LIBDEFLATE_SUCCESS) {
            out.resize(qsizetype(inflated));
            return out;
        }
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) return {};
    }
    return {};
}

} // namespace orv::server
