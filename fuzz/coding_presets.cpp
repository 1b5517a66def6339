// JSON settings decoding through the coding presets: the same bytes read as a few typical
// setting shapes by each preset's decoder and by the preference accessors' decoder.
#include "FuzzSupport.hpp"
#include "platform/runtime/Coding.hpp"
#include "tolvane/coding/FeskCodable.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A settings record of the usual kinds of fields.
struct Setting {
    std::string name;
    std::optional<std::int64_t> count;
    std::vector<double> values;
    std::optional<plat::Date> changed;
    std::map<std::string, bool> switches;
    std::optional<plat::Data> blob;

    // Keys and optional fields must stay in step with decode: what is written with encodeIfPresent
    // is read there with decodeIfPresent.
    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(name, "name");
        c.encodeIfPresent(count, "count");
        c.encode(values, "values");
        c.encodeIfPresent(changed, "changed");
        c.encode(switches, "switches");
        c.encodeIfPresent(blob, "blob");
    }
    // The name, values and switches are read with decode, the other three with decodeIfPresent. An
    // exception at one field leaves the later fields unread, so inputs need the earlier ones right
    // to reach the blob.
    static Setting decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        Setting s;
        s.name = c.decode<std::string>("name");
        s.count = c.decodeIfPresent<std::int64_t>("count");
        s.values = c.decode<std::vector<double>>("values");
        s.changed = c.decodeIfPresent<plat::Date>("changed");
        s.switches = c.decode<std::map<std::string, bool>>("switches");
        s.blob = c.decodeIfPresent<plat::Data>("blob");
        return s;
    }
};

template <class T>
void decodeWith(const plat::JSONDecoder& decoder, const plat::Data& data) {
    // Only DecodingError counts as an ordinary refusal of the input. Another exception type leaves
    // the target uncaught and ends the process, which the fuzzer reports.
    try {
        (void)decoder.decode<T>(data);
    } catch (const plat::DecodingError&) {
    }
}

// Each decodeWith call catches its own DecodingError, so a refusal by one decoder does not keep
// the others from seeing the same bytes.
template <class T>
void decodeWithEvery(const plat::Data& data) {
    decodeWith<T>(tz::feskDecoder(tz::FeskDecodableStyle::plain), data);
    decodeWith<T>(tz::feskDecoder(tz::FeskDecodableStyle::iso8601), data);
    decodeWith<T>(tz::TheJsonDecoder(), data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plat::Data bytes(data, size);
    // Four shapes through three decoders make twelve decodes for each input, before the text-based
    // one below.
    decodeWithEvery<Setting>(bytes);
    decodeWithEvery<std::vector<Setting>>(bytes);
    decodeWithEvery<std::map<std::string, std::string>>(bytes);
    decodeWithEvery<std::optional<plat::Date>>(bytes);
    // This entry point takes text instead of Data and has a second error type, so it cannot go
    // through decodeWith.
    try {
        (void)tz::feskDecode<Setting>(fuzz::text(data, size), tz::FeskDecodableStyle::default_);
    } catch (const plat::DecodingError&) {
    } catch (const tz::FeskDecodableLrror&) {
    }
    return 0;
}
