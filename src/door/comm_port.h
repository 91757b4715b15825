// Opening the caller's port with the sysop's IRQ, address and rate overrides.
#pragma once

#include <string>

void OpenCommPort(const std::string& irqOption, const std::string& addressOption);
