/*
 * Rethrows the stored exception to learn its type; the WebRequestException handler must come
 * first, because that class is itself a std::exception and would lose its status.
 */
#include "app/web/ApiError.h"

namespace appweave {

std::optional<ApiError> ApiError::FromException(const std::exception_ptr& exception) {
  if (!exception) return std::nullopt;
  try {
    std::rethrow_exception(exception);
  } catch (const WebRequestException& failure) {
    return failure.Error();
  } catch (const std::exception& other) {
    return ApiError{4, 0, other.what(), std::string()};
  } catch (...) {
    return ApiError{4, 0, "unknown failure", std::string()};
  }
}

}  // namespace appweave
