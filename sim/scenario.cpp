/*
 * Holds the simulation's settings as one JSON tree that starts out as the complete defaults.
 * Loading text merges it into a copy, which replaces the tree only if nothing was thrown. Single
 * values are reached by dotted names, resolved by one walk for readers and writers alike. The text
 * pair get and set hands failures back as strings, while at, number, put and the loaders throw
 * ScenarioError. A separate copy of the defaults stays unchanged, because put must know which
 * settings began as null.
 */
#include "sim/scenario.h"
#include <fstream>
#include <sstream>

namespace sim {

using nlohmann::json;

namespace {

// A value may replace a default of the same kind; a null default (meaning "not set") accepts
// a number, and a number default accepts null only where the default is nullable.
bool Compatible(const json& defaultValue, const json& value) {
    if (defaultValue.is_null()) return value.is_null() || value.is_number();
    if (defaultValue.is_number()) return value.is_number();
    if (defaultValue.is_boolean()) return value.is_boolean();
    if (defaultValue.is_string()) return value.is_string();
    // An array keeps its length; the types of its elements are not looked at here.
    if (defaultValue.is_array()) return value.is_array() && value.size() == defaultValue.size();
    if (defaultValue.is_object()) return value.is_object();
    return false;
}

// Recurses through objects, with prefix carrying the dotted path so that an error names the full
// setting. Target is written along the way, so a throw leaves it half merged.
void Merge(json& target, const json& source, const std::string& prefix) {
    for (auto it = source.begin(); it != source.end(); ++it) {
        const std::string name = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (!target.contains(it.key())) throw ScenarioError("unknown name '" + name + "'");
        // The contains test has to come first: operator[] would insert a null under a missing key.
        json& slot = target[it.key()];
        if (!Compatible(slot, it.value()))
            throw ScenarioError("wrong type of value for '" + name + "'");
        if (slot.is_object()) {
            Merge(slot, it.value(), name);
        } else if (slot.is_array()) {
            // Compatible has already matched the two lengths, so i is valid in both arrays.
            for (size_t i = 0; i < slot.size(); ++i)
                if (!Compatible(slot[i], it.value()[i]))
                    throw ScenarioError("wrong type of value for '" + name + "." +
                                        std::to_string(i) + "'");
            slot = it.value();
        } else {
            slot = it.value();
        }
    }
}

// Gives text that set can take back: null becomes "off", and strings keep their JSON quotes.
std::string Format(const json& v) {
    if (v.is_null()) return "off";
    if (v.is_number_float()) {
        char text[64];
        // Ten significant digits hide binary rounding: 0.30000000000000004 prints as 0.3.
        std::snprintf(text, sizeof text, "%.10g", v.get<double>());
        return text;
    }
    return v.dump();
}

} // namespace

Scenario::Scenario() : root_(json::parse(ScenarioDefaultsJson())) {}

void Scenario::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError("scenario " + path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    try {
        loadText(text.str());
    } catch (const ScenarioError& e) {
        throw ScenarioError("scenario " + path + ": " + e.what());
    }
}

void Scenario::loadText(const std::string& text) {
    json parsed;
    try {
        parsed = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // The library's message opens with a bracketed identifier; starting two past the ']' drops
        // it and the space after it.
        throw ScenarioError("not valid JSON (" + what.substr(what.find(']') + 2) + ")");
    }
    if (!parsed.is_object()) throw ScenarioError("not a JSON object");
    json merged = root_;
    Merge(merged, parsed, "");
    root_ = std::move(merged);
    ++version_;
}

namespace {
// For "Gain.0" the first dot is at 4, so part is "Gain" and start becomes 5; then no dot is found,
// part is "0" and the walk ends there.
const json* FindIn(const json& root, const std::string& name) {
    const json* node = &root;
    size_t start = 0;
    // With <= an empty name or a trailing dot still enters the loop and fails on its empty part;
    // with < it would return the node reached so far.
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string part =
            name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty()) return nullptr;
        if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            // At most three digits, so stoul can neither throw nor overflow: "1000" stops here,
            // "999" goes on to the range test.
            if (part.find_first_not_of("0123456789") != std::string::npos || part.size() > 3)
                return nullptr;
            size_t index = std::stoul(part);
            if (index >= node->size()) return nullptr;
            node = &(*node)[index];
        } else {
            return nullptr;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return node;
}

const json& Defaults() {
    static const json defaults = json::parse(ScenarioDefaultsJson());
    return defaults;
}
} // namespace

const json* Scenario::find(const std::string& name) const {
    return FindIn(root_, name);
}

json* Scenario::find(const std::string& name) {
    // The cast is sound because this overload runs only on a non-const Scenario.
    return const_cast<json*>(static_cast<const Scenario*>(this)->find(name));
}

const json& Scenario::at(const std::string& name) const {
    const json* v = find(name);
    if (!v) throw ScenarioError("unknown name '" + name + "'");
    return *v;
}

// Null throws as well, so a nullable setting needs isNull first.
double Scenario::number(const std::string& name) const {
    const json& v = at(name);
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (!v.is_number()) throw ScenarioError("'" + name + "' is not a number");
    return v.get<double>();
}

std::string Scenario::get(const std::string& name, std::string* value) const {
    // Live names come first, so one hides a setting of the same name and needs no entry in the
    // tree.
    auto live = live_.find(name);
    if (live != live_.end()) {
        *value = live->second();
        return "";
    }
    const json* v = find(name);
    if (!v) return "unknown name '" + name + "'";
    if (v->is_object() || v->is_array()) {
        *value = v->dump();
        return "";
    }
    *value = Format(*v);
    return "";
}

std::string Scenario::set(const std::string& name, const std::string& value) {
    if (live_.count(name)) return "'" + name + "' is read-only";
    const json* current = find(name);
    if (!current) return "unknown name '" + name + "'";
    json parsed;
    // Tested before parsing because a bare off is not JSON.
    if (value == "off") {
        parsed = nullptr;
    } else {
        try {
            parsed = json::parse(value);
        } catch (const json::exception&) { // not JSON, or a number beyond every type
            return "not a value: '" + value + "'";
        }
    }
    try {
        put(name, parsed);
    } catch (const ScenarioError& e) {
        return e.what();
    }
    return "";
}

void Scenario::put(const std::string& name, const json& value) {
    json* slot = find(name);
    if (!slot) throw ScenarioError("unknown name '" + name + "'");
    // Only nullable settings may be switched off.
    const bool ok = value.is_null()
                        ? slot->is_null() || slot->is_number()
                        : Compatible(*slot, value) || (slot->is_boolean() && value.is_number());
    if (!ok) throw ScenarioError("wrong type of value for '" + name + "'");
    // The slot alone cannot decide: one holding 5 may have begun as null or as 3, and only the
    // first may go back.
    if (value.is_null() && !slot->is_null()) {
        // Only a setting whose default is "not set" can be switched off again.
        const json* d = FindIn(Defaults(), name);
        if (!d || !d->is_null()) throw ScenarioError("'" + name + "' cannot be switched off");
    }
    // Stored as a boolean, so 2 becomes true and the slot still accepts true or false later.
    if (slot->is_boolean() && value.is_number())
        *slot = value.get<double>() != 0.0;
    else
        *slot = value;
    ++version_;
}

// A repeated name replaces the earlier getter. Each get calls it afresh, so whatever it captures
// must still be alive then; version_ does not follow live values.
void Scenario::addLive(const std::string& name, std::function<std::string()> getter) {
    live_[name] = std::move(getter);
}

} // namespace sim
