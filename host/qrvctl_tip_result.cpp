// qrvctl tip-result: the results of the last sky tipping (C5), per channel.
#include "host/qrvctl_command.h"
#include "host/sky_tip_result.h"

#include <ostream>

namespace qrvhost {

namespace {

int TipResult(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("tip-result takes no arguments");
    // The reply's layout follows the channel counts, which the radiometer type gives.
    const StatusBlock status = session.client().readStatus();
    const auto [n1, n2] = RadiometerChannelCounts(status.radiometerType);
    const Bytes reply = session.client().request('C', '5');
    const SkyTipResult result = DecodeSkyTipResult(reply, n1, n2);
    if (session.options().json)
        session.out() << SkyTipResultToJson(result).dump(2) << "\n";
    else
        session.out() << FormatSkyTipResult(result);
    return 0;
}

const QrvctlRegistration registration({"tip-result", "",
                                       "results of the last sky tipping (C5); --json for JSON",
                                       TipResult});

} // namespace

} // namespace qrvhost
