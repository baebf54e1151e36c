#include "ozi/HelperProtocol.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little,
              "the helper's messages are little-endian");

void putInteger(std::string& out, std::uint32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

void putValues(std::string& out, const std::vector<HelperValue>& values)
{
    for (const HelperValue& value : values) {
        if (const auto* integer = std::get_if<std::int32_t>(&value)) {
            out += 'i';
            putInteger(out, static_cast<std::uint32_t>(*integer));
        } else if (const auto* real = std::get_if<double>(&value)) {
            out += 'd';
            char bytes[8];
            std::memcpy(bytes, real, 8);
            out.append(bytes, 8);
        } else {
            const std::string& text = std::get<std::string>(value);
            out += 's';
            putInteger(out, static_cast<std::uint32_t>(text.size()));
            out += text;
        }
    }
}

class ValueReader {
public:
    explicit ValueReader(std::string_view bytes) : bytes_(bytes) { }
    bool atEnd() const { return bytes_.empty(); }

    std::optional<std::uint8_t> byte()
    {
        if (bytes_.empty())
            return std::nullopt;
        const auto value = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return value;
    }

    std::optional<std::uint32_t> integer()
    {
        if (bytes_.size() < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        std::memcpy(&value, bytes_.data(), 4);
        bytes_.remove_prefix(4);
        return value;
    }

    std::optional<HelperValue> value(std::string& error)
    {
        const auto tag = byte();
        if (!tag) {
            error = "the message ends before a value";
            return std::nullopt;
        }
        if (*tag == 'i') {
            if (const auto value = integer())
                return static_cast<std::int32_t>(*value);
        } else if (*tag == 'd') {
            if (bytes_.size() >= 8) {
                double real = 0;
                std::memcpy(&real, bytes_.data(), 8);
                bytes_.remove_prefix(8);
                return real;
            }
        } else if (*tag == 's') {
            const auto size = integer();
            if (size && *size <= bytes_.size()) {
                std::string text(bytes_.substr(0, *size));
                bytes_.remove_prefix(*size);
                return text;
            }
        } else {
            error = "the message holds a value of unknown kind " + std::to_string(*tag);
            return std::nullopt;
        }
        error = "the message ends inside a value";
        return std::nullopt;
    }

    std::optional<std::vector<HelperValue>> rest(std::string& error)
    {
        std::vector<HelperValue> values;
        while (!atEnd()) {
            auto next = value(error);
            if (!next)
                return std::nullopt;
            values.push_back(std::move(*next));
        }
        return values;
    }

private:
    std::string_view bytes_;
};

char tagOf(const HelperValue& value)
{
    return std::holds_alternative<std::int32_t>(value) ? 'i'
           : std::holds_alternative<double>(value)     ? 'd'
                                                       : 's';
}

}  // namespace

std::string_view argumentTags(HelperCall call)
{
    switch (call) {
    case HelperCall::GetApiVersion:
    case HelperCall::GetOziVersion:
        return "si";
    case HelperCall::DeleteWpByName:
    case HelperCall::SendMMstring:
        return "s";
    case HelperCall::CreateWP:
        return "siddddiiiiiisiii";
    case HelperCall::StartMMapi:
        return "";
    }
    return "?";
}

std::string encodeRequest(const HelperRequest& request)
{
    std::string out(1, static_cast<char>(request.call));
    putValues(out, request.arguments);
    return out;
}

std::string encodeAnswer(const HelperAnswer& answer)
{
    std::string out(1, answer.done ? '\0' : '\1');
    putValues(out, answer.values);
    return out;
}

std::optional<HelperRequest> decodeRequest(std::string_view message, std::string& error)
{
    ValueReader reader(message);
    const auto number = reader.byte();
    if (!number) {
        error = "the request is empty";
        return std::nullopt;
    }
    HelperRequest request{static_cast<HelperCall>(*number), {}};
    const std::string_view tags = argumentTags(request.call);
    if (tags == "?") {
        error = "unknown call " + std::to_string(*number);
        return std::nullopt;
    }
    auto values = reader.rest(error);
    if (!values)
        return std::nullopt;
    std::string given;
    for (const HelperValue& value : *values)
        given += tagOf(value);
    if (given != tags) {
        error = "call " + std::to_string(*number) + " takes arguments \"" + std::string(tags) +
                "\", not \"" + given + "\"";
        return std::nullopt;
    }
    request.arguments = std::move(*values);
    return request;
}

std::optional<HelperAnswer> decodeAnswer(std::string_view message, std::string& error)
{
    ValueReader reader(message);
    const auto status = reader.byte();
    if (!status || *status > 1) {
        error = status ? "the answer has an unknown status" : "the answer is empty";
        return std::nullopt;
    }
    auto values = reader.rest(error);
    if (!values)
        return std::nullopt;
    return HelperAnswer{*status == 0, std::move(*values)};
}

std::string frameMessage(std::string_view message)
{
    std::string out;
    out.reserve(4 + message.size());
    putInteger(out, static_cast<std::uint32_t>(message.size()));
    out += message;
    return out;
}

std::optional<std::string> HelperMessageReader::next(std::string& error)
{
    if (buffer_.size() < 4)
        return std::nullopt;
    std::uint32_t size = 0;
    std::memcpy(&size, buffer_.data(), 4);
    if (size > maximumHelperMessage) {
        error = "a message of " + std::to_string(size) + " bytes is longer than allowed";
        return std::nullopt;
    }
    if (buffer_.size() - 4 < size)
        return std::nullopt;
    std::string message = buffer_.substr(4, size);
    buffer_.erase(0, 4 + std::size_t{size});
    return message;
}
