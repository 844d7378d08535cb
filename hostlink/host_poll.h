// The host-link poll: looks once whether the host is sending a command and runs its handler.
#pragma once

void HostPoll();
