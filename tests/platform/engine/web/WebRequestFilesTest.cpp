// Requests that write their reply to a file, send a file or a multipart form, report progress,
// and the limits: connect and low-speed limits, redirects only to https.
#include "platform/engine/web/WebRequest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/engine/base/TempFolder.h"
#include "tests/platform/engine/web/LocalHttpServer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Drives the request from the test's thread until it is done or the limit has passed. Running out
// of time raises no failure here, so callers must check the result afterwards.
void PollUntilDone(WebRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = Clock::now() + limit;
  while (!request.Poll() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Binary mode keeps the bytes as they are on disk, so the comparison with the sent content is
// exact.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the handlers saw of the last upload. They run on the server's threads while the test reads
// from its own, so both sides hold the lock when touching the fields.
struct Received {
  std::mutex lock;
  std::string method, body, contentType;
  std::string fileName, fileContentType, fileContent, fieldValue;
};

class WebRequestFilesTest : public ::testing::Test {
 protected:
  // All handlers are registered before the server starts listening, as the server helper asks.
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300000, 'p'), "application/octet-stream");
    });
    // An error status with a body, to tell a reply that failed from a file that arrived.
    s.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such picture", "text/plain");
    });
    s.Post("/body", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(received_.lock);
      received_.method = req.method;
      received_.body = req.body;
      received_.contentType = req.get_header_value("Content-Type");
      res.set_content("stored", "text/plain");
    });
    s.Put("/body", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(received_.lock);
      received_.method = req.method;
      received_.body = req.body;
      res.set_content("stored", "text/plain");
    });
    // In a multipart body a plain field is a part like a file, so the note is read through the
    // same file calls.
    s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(received_.lock);
      if (req.has_file("file")) {
        const auto file = req.get_file_value("file");
        received_.fileName = file.filename;
        received_.fileContentType = file.content_type;
        received_.fileContent = file.content;
      }
      if (req.has_file("note")) received_.fieldValue = req.get_file_value("note").content;
      res.set_content("{\"id\":7}", "application/json");
    });
    // Redirects to this same server, whose address is plain http, so the target itself would
    // answer if it were followed.
    s.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server_.Url("/picture"));
    });
    s.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        // One byte every 300 ms, for ever (until the client goes).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The write reports false once the client has gone, which ends the otherwise endless
        // reply.
        return sink.write("t", 1);
      });
    });
    server_.Start();
  }

  test_support::TempFolder folder_;
  test_support::LocalHttpServer server_;
  Received received_;
};

// The reply is gathered under the target's name plus ".part", and the target appears only after a
// complete success. Each of the three outcomes, success, error status and too large a reply, must
// leave no partial file behind.
TEST_F(WebRequestFilesTest, DownloadGoesToItsFileOnlyWhenWhole) {
  const fs::path target = fs::path(folder_.path()) / "picture.bin";
  WebRequest ok = WebRequest::Download(server_.Url("/picture"), target.string());
  ok.SetTimeout(5);
  ok.Send();
  PollUntilDone(ok);
  ASSERT_EQ(ok.result(), WebRequestResult::Success) << ok.error();
  EXPECT_EQ(ok.downloadPath(), target.string());
  EXPECT_EQ(ok.downloadedBytes(), 300000u);
  EXPECT_FLOAT_EQ(ok.downloadProgress(), 1.0f);
  // The body went to the file, so none of it is held as text.
  EXPECT_TRUE(ok.Text().empty());
  EXPECT_EQ(ReadAll(target), std::string(300000, 'p'));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask keeps only the permission bits: the owner may read and write, and nobody else has
  // access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(target.string() + ".part"));

  // A 404 keeps its body as text for the caller; a reply over the cap leaves nothing.
  const fs::path missing = fs::path(folder_.path()) / "missing.bin";
  WebRequest gone = WebRequest::Download(server_.Url("/gone"), missing.string());
  gone.Send();
  PollUntilDone(gone);
  EXPECT_EQ(gone.result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(gone.Text(), "no such picture");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists(missing.string() + ".part"));

  const fs::path capped = fs::path(folder_.path()) / "capped.bin";
  WebRequest big = WebRequest::Download(server_.Url("/picture"), capped.string());
  // The picture has 300000 bytes, three times this cap, so the transfer must stop partway, with no
  // more than 100000 bytes counted.
  big.SetMaxResponseBytes(100000);
  big.Send();
  PollUntilDone(big);
  EXPECT_EQ(big.result(), WebRequestResult::DataProcessingError);
  EXPECT_LE(big.downloadedBytes(), 100000u);
  EXPECT_FALSE(fs::exists(capped));
  EXPECT_FALSE(fs::exists(capped.string() + ".part"));
}

// A symbolic link already sits at the partial file's name and points to another file. The download
// must still succeed, leave the linked file's text alone and end as a regular file of its own.
TEST_F(WebRequestFilesTest, DownloadNeverWritesThroughAPlantedLink) {
  const fs::path victim = fs::path(folder_.path()) / "victim.txt";
  std::ofstream(victim) << "keep";
  const fs::path target = fs::path(folder_.path()) / "picture.bin";
  fs::create_symlink(victim, target.string() + ".part");
  WebRequest request = WebRequest::Download(server_.Url("/picture"), target.string());
  request.Send();
  PollUntilDone(request);
  ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
  EXPECT_EQ(ReadAll(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(fs::file_size(target), 300000u);
}

// Sends the same 200000 bytes as a raw body by both methods and then as a form part, and compares
// what the server received with the file's content.
TEST_F(WebRequestFilesTest, FileBodiesAndFormsAreReadWhileSent) {
  const fs::path file = fs::path(folder_.path()) / "take log.TXT";
  const std::string content(200000, 'c');
  std::ofstream(file, std::ios::binary) << content;

  for (const char* method : {"POST", "PUT"}) {
    SCOPED_TRACE(method);
    WebRequest upload = WebRequest::UploadFile(method, server_.Url("/body"), file.string(), "text/plain");
    upload.Send();
    PollUntilDone(upload);
    ASSERT_EQ(upload.result(), WebRequestResult::Success) << upload.error();
    EXPECT_EQ(upload.uploadedBytes(), content.size());
    EXPECT_FLOAT_EQ(upload.uploadProgress(), 1.0f);
    // The guard is released at the end of each round; the handler of the next upload needs the
    // same lock.
    std::lock_guard<std::mutex> guard(received_.lock);
    EXPECT_EQ(received_.method, method);
    EXPECT_EQ(received_.body, content);
  }
  {
    // Only the POST handler records the content type, so this value still stems from the first
    // round. The inner block frees the lock before the form is sent, whose handler takes it too.
    std::lock_guard<std::mutex> guard(received_.lock);
    EXPECT_EQ(received_.contentType, "text/plain");
  }

  // The note carries its value inline and leaves the file entries empty; the file part leaves the
  // value empty and gives a path, the name to send and a content type.
  WebRequest form = WebRequest::PostForm(
      server_.Url("/form"), {{"note", "hello", "", "", ""}, {"file", "", file.string(), "take log.TXT", "text/plain"}});
  form.Send();
  PollUntilDone(form);
  ASSERT_EQ(form.result(), WebRequestResult::Success) << form.error();
  EXPECT_EQ(form.Text(), "{\"id\":7}");
  std::lock_guard<std::mutex> guard(received_.lock);
  EXPECT_EQ(received_.fileName, "take log.TXT");
  EXPECT_EQ(received_.fileContentType, "text/plain");
  EXPECT_EQ(received_.fileContent, content);
  EXPECT_EQ(received_.fieldValue, "hello");
}

// A file that cannot be read is found out during Send, so the request is already done without a
// single poll. The form is given a folder in place of a file and must end the same way.
TEST_F(WebRequestFilesTest, AnUnreadableFileEndsTheRequestAsADataError) {
  const std::string missing = folder_.path() + "/missing.txt";
  WebRequest upload = WebRequest::UploadFile("POST", server_.Url("/body"), missing, "text/plain");
  upload.Send();
  EXPECT_TRUE(upload.isDone());
  EXPECT_EQ(upload.result(), WebRequestResult::DataProcessingError);
  WebRequest form = WebRequest::PostForm(server_.Url("/form"), {{"file", "", folder_.path(), "x", ""}});
  form.Send();
  EXPECT_EQ(form.result(), WebRequestResult::DataProcessingError);
  // An upload by GET is a mistake in the calling code, so it throws when the request is created
  // instead of ending as a request result.
  EXPECT_THROW(WebRequest::UploadFile("GET", server_.Url("/body"), missing, "text/plain"), std::logic_error);
}

// Covers where a request ends early: at a redirect to plain http, at a reply that is too slow, and
// at settings changed after sending.
TEST_F(WebRequestFilesTest, RedirectsToPlainHttpAreRefusedAndLimitsEndATricklingReply) {
  WebRequest followed = WebRequest::Get(server_.Url("/to-http"));
  followed.Send();
  PollUntilDone(followed);
  EXPECT_EQ(followed.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(followed.error(), "Redirect to a non-https address refused");

  // Not following, the redirect reply itself is the answer.
  WebRequest kept = WebRequest::Get(server_.Url("/to-http"));
  // With no redirects allowed, the 302 counts as a success and its code is passed on to the
  // caller.
  kept.SetMaxRedirects(0);
  kept.Send();
  PollUntilDone(kept);
  EXPECT_EQ(kept.result(), WebRequestResult::Success);
  EXPECT_EQ(kept.responseCode(), 302);

  // One byte every 300 ms is under 10 bytes a second: ended after the low-speed second.
  WebRequest trickle = WebRequest::Get(server_.Url("/trickle"));
  // The server sends about 3.3 bytes a second, below the 10 asked for over 1 second.
  trickle.SetLowSpeedLimit(10, 1);
  const auto start = Clock::now();
  trickle.Send();
  PollUntilDone(trickle);
  EXPECT_EQ(trickle.result(), WebRequestResult::ConnectionError);
  // The 5 seconds lie below the 10 second limit of the polling helper, so a pass shows that the
  // request ended by itself.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

  // Once sent, a request no longer accepts connection settings. The throw is expected whether or
  // not the reply has arrived, so there is no need to poll first.
  WebRequest late = WebRequest::Get(server_.Url("/picture"));
  late.Send();
  EXPECT_THROW(late.SetConnectTimeout(1), std::logic_error);
  EXPECT_THROW(late.SetExtraCaFile("x.pem"), std::logic_error);
}

}  // namespace
}  // namespace engine
