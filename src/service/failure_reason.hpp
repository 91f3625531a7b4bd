// Why a forecast could not be had, in a few words a person reads in a
// tooltip or a log line: "the service answered with status 500", "the
// request timed out", "the answer is not a forecast (…)".
#pragma once

#include <exception>
#include <string>

namespace brisel::OpenMeteo {

std::string failureReason(const std::exception_ptr& failure);

}  // namespace brisel::OpenMeteo
