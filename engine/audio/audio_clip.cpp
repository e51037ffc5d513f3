/*
 * Turns WAV and Ogg Vorbis bytes into clips of interleaved 16-bit samples. The WAV path walks the
 * chunks with a bounds-checked Reader, remembers the format and the data span, and converts
 * samples only after the walk, while the Ogg path hands the whole file to stb_vorbis and copies
 * its output. Both end in the AudioClip constructor, which checks the layout again and trims the
 * samples to whole frames. Errors are thrown as exceptions, so a caller gets either a complete
 * clip or none.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/audio_device.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples)
    : _name(std::move(name)),
      _channels(channels),
      _sampleRate(sampleRate),
      _samples(std::move(samples)),
      _buffers(std::make_shared<DeviceBuffers>()) {
    // Checked before the modulo below, which would divide by zero for 0 channels.
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        throw std::invalid_argument(fmt::format("Audio clip {}: needs 1 or 2 channels and a positive rate", _name));
    }
    // Drops an incomplete last frame: 5 stereo samples become 4, so FrameCount is exact and a loop
    // over left/right pairs stays in range.
    _samples.resize(_samples.size() - _samples.size() % static_cast<std::size_t>(channels));
}

namespace {

// Little-endian reads that never run past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
    // _at never passes the end, so the subtraction can't wrap. Comparing the remainder with n also
    // avoids the overflow that _at + n could have.
    bool Has(std::size_t n) const { return _bytes.size() - _at >= n; }
    std::size_t Remaining() const { return _bytes.size() - _at; }
    std::uint32_t U32() { return Take(4); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    // The view points into the caller's bytes and is valid only as long as they are.
    std::string_view Tag() {
        Need(4);
        const std::string_view tag(reinterpret_cast<const char*>(_bytes.data() + _at), 4);
        _at += 4;
        return tag;
    }
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        Need(n);
        const auto out = _bytes.subspan(_at, n);
        _at += n;
        return out;
    }
    // Stops at the end instead of throwing, so an oversized unknown chunk or a missing pad byte
    // simply ends the walk.
    void Skip(std::size_t n) { _at += std::min(n, Remaining()); }

private:
    void Need(std::size_t n) const {
        if (!Has(n)) {
            throw std::runtime_error("the file ends inside a chunk");
        }
    }
    std::uint32_t Take(int n) {
        Need(static_cast<std::size_t>(n));
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            // Puts the first byte lowest: the bytes 0x44 0xAC give 0xAC44, which is 44100.
            v |= static_cast<std::uint32_t>(_bytes[_at + static_cast<std::size_t>(i)]) << (8 * i);
        }
        _at += static_cast<std::size_t>(n);
        return v;
    }
    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
};

// The caller passes exactly bits / 8 bytes, and isFloat only together with 32 bits.
std::int16_t SampleToI16(std::span<const std::uint8_t> s, int bits, bool isFloat) {
    if (isFloat) {
        float f = 0;
        std::memcpy(&f, s.data(), 4);
        // Clamping keeps the product inside the 16-bit range. With this operand order a NaN
        // becomes 1.0, so the cast below always has a defined result.
        f = std::max(-1.0f, std::min(1.0f, f));
        return static_cast<std::int16_t>(f * 32767.0f);
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            return static_cast<std::int16_t>((static_cast<int>(s[0]) - 128) << 8);
        case 16:
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(s[0] | (s[1] << 8)));
        case 24:
            // Wider integers keep their top two bytes, and the lower ones are dropped without
            // rounding.
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(s[1] | (s[2] << 8)));
        default:  // 32
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(s[2] | (s[3] << 8)));
    }
}

}  // namespace

ClipPtr DecodeWav(std::string name, std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    // One check for 12 bytes covers the two tags and the size between them.
    if (!r.Has(12) || r.Tag() != "RIFF") {
        throw std::runtime_error("not a RIFF file");
    }
    r.U32();
    if (r.Tag() != "WAVE") {
        throw std::runtime_error("not a WAVE file");
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool isFloat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    // Chunks may come in any order, and fewer than 8 bytes left can't hold another chunk header.
    // If a kind of chunk repeats, the last one counts.
    while (r.Has(8)) {
        const std::string_view tag = r.Tag();
        const std::uint32_t size = r.U32();
        if (tag == "fmt ") {
            if (size < 16) {
                throw std::runtime_error("format chunk too short");
            }
            // A reader of its own keeps the format fields inside this chunk, while the outer
            // reader has already moved past it whatever its size.
            Reader f(r.Bytes(size));
            const std::uint16_t format = f.U16();
            channels = f.U16();
            rate = static_cast<int>(f.U32());
            f.U32();
            f.U16();
            bits = f.U16();
            isFloat = format == 3;
            if (format != 1 && format != 3 && format != 0xfffe) {
                throw std::runtime_error(fmt::format("unsupported sample format {}", format));
            }
            // Here the real format code lies 24 bytes in: 16 bytes are read above and 8 more are
            // passed over before it.
            if (format == 0xfffe && size >= 40) {
                f.U16();
                f.U16();
                f.U32();
                isFloat = f.U16() == 3;
            }
        } else if (tag == "data") {
            data = r.Bytes(std::min<std::size_t>(size, r.Remaining()));  // tolerate a short last chunk
            haveData = true;
        } else {
            r.Skip(size);
        }
        // RIFF chunks are padded to an even length and the size leaves the pad byte out, so
        // without this the next tag would be read one byte early.
        if (size % 2 == 1) {
            r.Skip(1);
        }
    }
    if (channels == 0 || !haveData) {
        throw std::runtime_error("no format or data chunk");
    }
    if (channels > 2) {
        throw std::runtime_error(fmt::format("{} channels (only mono and stereo play)", channels));
    }
    // A rate too large for int has turned negative in the cast and is refused here too.
    if (rate <= 0 || !(bits == 8 || bits == 16 || bits == 24 || bits == 32) || (isFloat && bits != 32)) {
        throw std::runtime_error(fmt::format("unsupported sample layout: {} Hz, {} bits", rate, bits));
    }
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    // The division drops a partial last sample, so each subspan below is full width.
    std::vector<std::int16_t> samples(data.size() / width);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = SampleToI16(data.subspan(i * width, width), bits, isFloat);
    }
    return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(samples));
}

ClipPtr DecodeOggVorbis(std::string name, std::span<const std::uint8_t> bytes) {
    // stb_vorbis takes the length as an int, so a larger size would be cut in the cast.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::runtime_error("file too large");
    }
    int channels = 0;
    int rate = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &output);
    if (frames < 0 || !output) {
        std::free(output);
        throw std::runtime_error("not a readable Ogg Vorbis stream");
    }
    // The frame count is per channel, so 1000 stereo frames are 2000 samples.
    std::vector<std::int16_t> samples(output, output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    // stb_vorbis allocated this with malloc. Freeing it before the channel check means the throw
    // below doesn't leak it.
    std::free(output);
    if (channels < 1 || channels > 2) {
        throw std::runtime_error(fmt::format("{} channels (only mono and stereo play)", channels));
    }
    return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(samples));
}

}  // namespace engine
