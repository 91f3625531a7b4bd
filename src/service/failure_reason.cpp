/*
 * Turns a caught failure into a short phrase by rethrowing it and letting the first matching
 * handler choose the words. The specific types stand before std::exception, and what matches no
 * handler gets a general phrase.
 */
#include "service/failure_reason.hpp"

#include <cctype>

#include "platform/foundation/json.hpp"
#include "platform/foundation/localization.hpp"
#include "service/open_meteo.hpp"

namespace brisel::OpenMeteo {

namespace {

std::string lowered(std::string text) {
  // The cast keeps tolower defined for bytes that are negative as a plain char.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string failureReason(const std::exception_ptr& failure) {
  try {
    // The pointer must not be null, since rethrowing a null one is undefined.
    std::rethrow_exception(failure);
  } catch (const Failure& e) {
    if (auto status = e.status())
      return platform::localizedMessage("the service answered with status {status}",
                                        {{"status", std::to_string(*status)}});
    return platform::localized("the service's answer was unexpected");
  } catch (const platform::http::TransportError& e) {
    // The catalogues hold these as they read inside a sentence; the English
    // ones start a sentence of their own elsewhere.
    const std::string english = platform::http::describe(e.kind());
    const std::string shown = platform::localized(english);
    // Text that comes back unchanged counts as English and is lowered; a translation is shown as
    // it stands.
    return shown == english ? lowered(english) : shown;
  } catch (const platform::json::DecodingError& e) {
    return platform::localizedMessage("the answer is not a forecast ({detail})", {{"detail", std::string(e.what())}});
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return platform::localized("an unknown failure");
}

}  // namespace brisel::OpenMeteo
