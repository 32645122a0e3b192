// `ApiError`: what a failed call of the remote web service tells its caller, and
// `WebRequestException`, the failure a request stores (its message is the engine's error text).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/base/JsonField.h"
#include "app/web/WebProtocol.h"

namespace appweave {

struct ApiError {
  // The engine's web request result (1 success ... 4 data processing error).
  std::int32_t Result = 1;
  // The HTTP status, 0 when none arrived.
  std::int64_t Status = 200;
  // The engine's error text.
  std::string Error;
  // The reply body (never logged).
  std::string Text;

  // The ApiError a WebRequestException carries; result 4, status 0 and the message for any
  // other exception; none for none.
  static std::optional<ApiError> FromException(const std::exception_ptr& exception);

  // Result 3 (protocol error) with status 404.
  bool IsNotFound() const { return Result == 3 && Status == 404; }
  // Status 401: the service no longer accepts the sign-in.
  bool IsExpiredLogin() const { return Status == 401; }

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_protocol::member::kResult, &ApiError::Result),
                      engine::JsonField(web_protocol::member::kStatus, &ApiError::Status),
                      engine::JsonField(web_protocol::member::kError, &ApiError::Error),
                      engine::JsonField(web_protocol::member::kText, &ApiError::Text)};
  }
};

class WebRequestException : public std::runtime_error {
 public:
  explicit WebRequestException(ApiError error) : std::runtime_error(error.Error), error_(std::move(error)) {}
  const ApiError& Error() const { return error_; }

 private:
  ApiError error_;
};

}  // namespace appweave
