#include "service/failure_reason.hpp"

#include <cctype>

#include "platform/foundation/json.hpp"
#include "service/open_meteo.hpp"

namespace brisel::OpenMeteo {

namespace {

std::string lowered(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string failureReason(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Failure& e) {
    if (auto status = e.status()) return "the service answered with status " + std::to_string(*status);
    return "the service's answer was unexpected";
  } catch (const platform::http::TransportError& e) {
    return lowered(platform::http::describe(e.kind()));
  } catch (const platform::json::DecodingError& e) {
    return std::string("the answer is not a forecast (") + e.what() + ")";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "an unknown failure";
}

}  // namespace brisel::OpenMeteo
