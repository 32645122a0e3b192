// What the application core uses of the web-service client (the web services library, which
// builds later): the behaviour its requests run on, whether a sign-in is stored, forgetting it,
// and fetching the signed-in account. The core never reads the stored credentials themselves: it
// asks only whether one is stored, and signing out deletes both stored keys. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/foundation/AsyncResult.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

// The signed-in user's account as the web service returns it.
class IAccountRecord {
 public:
  virtual ~IAccountRecord() = default;
  // The account's name (the record's first text).
  virtual std::string Name() const = 0;
};

using AccountRecordPtr = std::shared_ptr<const IAccountRecord>;

class IWebApiClient {
 public:
  virtual ~IWebApiClient() = default;
  // The component requests and refresh routines run on.
  virtual engine::Ref<engine::MonoBehaviour> Host() const = 0;
  // Whether a sign-in is stored (the stored credentials' first text is not empty).
  virtual bool HasStoredSignIn() const = 0;
  // Deletes the stored credentials record, then the stored text, from the preference store.
  virtual void DeleteStoredSignIn() = 0;
  // Starts the account request; completes with the record, or null when the request failed.
  virtual std::shared_ptr<AsyncResult<AccountRecordPtr>> FetchAccount() = 0;
};

}  // namespace appweave
