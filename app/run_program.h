// Running the control program under the platform: restarts after a reset of the simulated
// computer, orderly end after SIGTERM/SIGINT.
#pragma once

#include <string>

struct CommandLine;
namespace sim {
class Scenario;
class World;
} // namespace sim

int RunProgram();
// Opens the simulated world's endpoints and prints one line per endpoint; "" or an error.
std::string OpenEndpoints(sim::World& world, const CommandLine& cl);
// Writes the demo installation and its factory calibration (qrv --seed); the exit status.
int SeedDemoInstallation(const CommandLine& cl);
// The simulated instrument is of the type the installation's RAD.ID names, unless the scenario
// file says otherwise.
bool ScenarioNamesRadiometerType(const std::string& scenarioFile);
void SimulateInstalledRadiometerType(sim::Scenario& scenario);
