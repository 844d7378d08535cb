// The simulated world's settings: a JSON tree over complete defaults. A scenario file names only
// what it changes; every name it uses must exist in the defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace sim {

class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Scenario {
  public:
    Scenario();

    // Merges a scenario over the current values. Throws ScenarioError naming the problem.
    void loadFile(const std::string& path);
    void loadText(const std::string& text);

    const nlohmann::json& root() const { return root_; }
    // The value at a dotted name ("receivers.1.Gain.0"); throws ScenarioError when absent.
    const nlohmann::json& at(const std::string& name) const;
    double number(const std::string& name) const;
    bool isNull(const std::string& name) const { return at(name).is_null(); }

    // Control-channel access. Both return "" on success or an error text; live values
    // (read-only state of the models) are answered by their getters.
    std::string get(const std::string& name, std::string* value) const;
    std::string set(const std::string& name, const std::string& value);
    // Sets a value from code (tests, models); throws ScenarioError on a bad name or type.
    void put(const std::string& name, const nlohmann::json& value);

    void addLive(const std::string& name, std::function<std::string()> getter);
    // Increases with every change, so models can cache what they read.
    uint64_t version() const { return version_; }

  private:
    const nlohmann::json* find(const std::string& name) const;
    nlohmann::json* find(const std::string& name);

    nlohmann::json root_;
    std::map<std::string, std::function<std::string()>> live_;
    uint64_t version_ = 1;
};

// The defaults: a complete, plausible clear-sky station.
const char* ScenarioDefaultsJson();

} // namespace sim
