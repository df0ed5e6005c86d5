#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolt {

// One member of a JSON object as the web door reads it: only numbers carry
// a value the door uses; the rest are told apart to refuse them by name.
struct JsonMember {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    double number = 0;
};

// A JSON object's top-level members, or nothing when the text is not one
// JSON object (nesting is bounded; a repeated key is refused, since two
// readers could take different ones).
std::optional<std::map<std::string, JsonMember>> readJsonObject(std::string_view text,
                                                                std::string* error = nullptr);

// Text as a JSON string, quotes included.
std::string jsonString(std::string_view text);
// A number with one decimal, or null when there is none.
std::string jsonNumber(std::optional<double> value);

struct WebMemory {
    int number = 0;  // 1 to 8, as /api/memory/N names it
    std::string name;
    double azimuth = 0;
};

// What /api/state and the events carry; nothing where the hub does not know.
struct WebState {
    std::optional<double> azimuth;
    std::optional<double> elevation;
    std::string link;  // "live", "closed", "silent" or "disconnected"
    std::optional<double> targetAzimuth;
    std::optional<double> targetElevation;
    std::optional<bool> moving;
    std::string model;
    std::string antenna;
    std::vector<WebMemory> memories;
    friend bool operator==(const WebState&, const WebState&) = default;
};

std::string webStateJson(const WebState& state);

// A /api/point body: at least one of the two, each a finite number.
struct PointRequest {
    std::optional<double> azimuth;
    std::optional<double> elevation;
};
std::optional<PointRequest> readPointRequest(std::string_view body, std::string& error);

}  // namespace kolt
