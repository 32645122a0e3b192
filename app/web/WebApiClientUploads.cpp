// WebApiClient: file uploads with their job polls, and the diagnostics upload.
#include "app/core/seams/MessageQueueSeam.h"
#include "app/web/ApiRequest.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSeconds.h"

namespace appweave {

namespace {

namespace protocol = web_protocol;

// Completes the result with null when the routine that owns it ends without completing it
// (stopped, or its host destroyed).
struct NullUnlessCompleted {
  std::shared_ptr<AsyncResult<WebApiClient::JobPtr>> Done;
  ~NullUnlessCompleted() {
    if (Done && !Done->IsDone()) Done->SetResult(nullptr);
  }
};

engine::IEnumerator UploadAndPoll(engine::MonoBehaviour& host, std::string path, std::string token,
                                  std::shared_ptr<AsyncResult<WebApiClient::JobPtr>> result) {
  // Declared before the first co_yield, so destroying the coroutine at any of its waits runs the
  // destructor and whoever waits for the result gets null.
  const NullUnlessCompleted guard{result};
  const auto upload = FileUploadRequest(path, token, host);
  co_yield upload;
  WebApiClient::JobPtr job = upload->Result();
  const float deadline = engine::Time::realtimeSinceStartup() + protocol::kJobPollDeadlineSeconds;
  while (job && !job->Completed) {
    // Checked before each wait, not after it: at 599 seconds the check passes, the poll goes out
    // at about 602, and a completed job in its reply is still accepted. If the job is incomplete,
    // this check then gives up.
    if (engine::Time::realtimeSinceStartup() >= deadline) {
      engine::Debug::LogError(protocol::text::kJobDeadline);
      job = nullptr;
      break;
    }
    co_yield engine::WaitForSeconds{protocol::kJobPollSeconds};
    const auto poll = GetRequest<UploadJobRecord>(
        {std::string(protocol::kUploadJobRoute) + std::to_string(job->Id)}, token, host);
    co_yield poll;
    // A poll without a result leaves job null, which ends the loop and hands null to the caller;
    // there is no second try.
    job = poll->Result();
  }
  result->SetResult(std::move(job));
}

engine::IEnumerator ArchiveAndUpload(engine::Ref<WebApiClient> client,
                                     std::shared_ptr<ServiceHost::UploadResult> archive,
                                     std::shared_ptr<AsyncResult<WebApiClient::JobPtr>> result) {
  const NullUnlessCompleted guard{result};
  co_yield archive;
  WebApiClient::JobPtr job;
  // Without an archive the upload is skipped and job stays null, so a failed archive, a signed-out
  // session and a failed upload all end in the same error message.
  if (archive->Value()) {
    const auto upload = client->UploadFileAndWait(*archive->Value());
    co_yield upload;
    job = upload->Value();
  }
  if (job) {
    MessageQueue::Post(protocol::text::kDiagnosticsUploaded, MessageKind::Success);
  } else {
    MessageQueue::Post(protocol::text::kDiagnosticsFailed, MessageKind::Error);
  }
  result->SetResult(std::move(job));
}

}  // namespace

WebApiClient::Result<WebApiClient::JobPtr> WebApiClient::UploadFileAndWait(std::string path) {
  auto result = std::make_shared<AsyncResult<JobPtr>>();
  std::string token = Session().AccessToken;
  // When signed out, the result is completed before it is returned: a caller that yields on it
  // gets null, and no request is made.
  if (token.empty()) {
    result->SetResult(nullptr);
    return result;
  }
  // The token was copied once above, so the upload and its polls use the same one even if the
  // session changes meanwhile.
  StartCoroutine(UploadAndPoll(*this, std::move(path), std::move(token), result));
  return result;
}

WebApiClient::Result<WebApiClient::JobPtr> WebApiClient::UploadDiagnostics(
    const engine::Ref<WebApiClient>& client, engine::MonoBehaviour& serviceHost,
    const ServiceHost::UploadRoutineFactory& archiveRoutine) {
  auto result = std::make_shared<AsyncResult<JobPtr>>();
  const auto archive = ServiceHost::StartFolderUpload(serviceHost, archiveRoutine);
  // This routine runs on client, while the archive was started with serviceHost; the shared
  // archive result links the two.
  client->StartCoroutine(ArchiveAndUpload(client, archive, result));
  return result;
}

}  // namespace appweave
