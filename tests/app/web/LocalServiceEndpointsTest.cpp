// The endpoints beyond the service host's, their request forms and the text-list routine D, each
// against the fake service on a loopback address of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/web/LocalServiceForms.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/web/LocalServiceTestFixture.h"

namespace appweave {
namespace {

namespace protocol = local_service_protocol;

// SetUp starts no fake here. Each test calls StartFake with a number of its own before it sends
// anything, because that call sets the address, the ports and the installed client.
class LocalServiceEndpointsTest : public test_support::LocalServiceTest {};

TEST_F(LocalServiceEndpointsTest, FileListingAndFilesComeFromTheProbePort) {
  StartFake(10);
  ServiceFileListEndpoint listing;
  ServiceRequestOutcome listed;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&listing, listed)));
  EXPECT_EQ(listed.Result, 1);
  ASSERT_EQ(listing.Files.size(), 12u);
  EXPECT_EQ(listing.Files[0].Name, "service-01.log");
  // SortKey travels as the JSON member "order". It counts from 1, so the entry at index 11 has 12.
  EXPECT_EQ(listing.Files[0].SortKey, 1);
  EXPECT_EQ(listing.Files[0].Size, 14);  // "log of run 01\n"
  EXPECT_EQ(listing.Files[0].Stamp, "2024-01-02T03:04:05Z");
  EXPECT_EQ(listing.Files[11].SortKey, 12);

  // A name with a space and a slash: escaped in the route, the service sees the name itself.
  // Larger than the 4 MiB every other reply is held to.
  const std::string big(6u * 1024u * 1024u, 'x');
  // 6 MiB lies between the 4 MiB limit of the other endpoints and the 32 MiB of a file endpoint,
  // so success here shows that the larger limit is in force.
  fake_->SetFiles({{"logs/a b.txt", 1, big}});
  ServiceFileEndpoint file("logs/a b.txt");
  // The slash becomes %2F so that the name stays one path segment; left as it is, it would split
  // the route in two.
  EXPECT_EQ(file.Route, "/service/files/logs%2Fa%20b.txt");
  // 8001 is the protocol's port, not the one the fake listens on. The client's port overrides map
  // it to the free port when a URL is built, and Base does the same for the expected text.
  EXPECT_EQ(file.Port, 8001);
  EXPECT_EQ(LocalServiceEndpoint::GetUrl(&file), Base(8001) + "/service/files/logs%2Fa%20b.txt");
  ServiceRequestOutcome fetched;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&file, fetched)));
  EXPECT_EQ(fetched.Result, 1);
  EXPECT_EQ(file.Content.size(), big.size());
  EXPECT_EQ(file.Name, "logs/a b.txt");  // as the service names it
  // The fake counts under the decoded path, so the plain name appears here.
  EXPECT_EQ(fake_->RequestCount("GET /service/files/logs/a b.txt"), 1);
}

TEST_F(LocalServiceEndpointsTest, RefreshPostsAnEmptyObjectAndDeleteAndUrlsFollowTheHost) {
  StartFake(11);
  ServiceEndpointB refresh;
  ServiceRequestOutcome posted;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendJsonA(&refresh, posted)));
  EXPECT_EQ(posted.Result, 1);
  EXPECT_EQ(fake_->RequestCount("POST /refresh"), 1);

  ServiceFlagEndpoint flag;
  // Differs from the stored 1, so the 1 read below shows that the reply to a DELETE fills the
  // endpoint as the reply to a GET does.
  flag.Value = 7;
  ServiceRequestOutcome deleted;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendDelete(&flag, deleted)));
  EXPECT_EQ(deleted.Result, 1);
  EXPECT_EQ(flag.Value, 1);  // the service's stored value
  EXPECT_EQ(fake_->RequestCount("DELETE /flag"), 1);

  EXPECT_EQ(LocalServiceEndpoint::GetUrl(&flag), Base(8000) + "/flag");
  LocalServiceConfig::SetHost("127.0.0.99");
  // The host is read at each call while the port overrides stay with the installed client, so just
  // the address changes. Nothing is sent, so nobody has to listen there.
  EXPECT_EQ(LocalServiceEndpoint::GetUrl(&flag), "http://127.0.0.99:" + std::to_string(fake_->ServicePort()) + "/flag");
  LocalServiceConfig::SetHost("evil/host");
  // A host with a slash cannot form a URL, and GetUrl answers with an empty string, as BuildUrl
  // does.
  EXPECT_EQ(LocalServiceEndpoint::GetUrl(&flag), "");
  LocalServiceClientSeam::Install(nullptr);
  EXPECT_EQ(LocalServiceEndpoint::GetUrl(&flag), "");
}

TEST_F(LocalServiceEndpointsTest, UnusedEndpointsRoundTripThroughTheService) {
  StartFake(12);
  ServiceRecordEndpointD record;
  record.First = "a";
  // Above 2'147'483'647, the largest 32-bit integer, so narrowing anywhere on the way would change
  // the value.
  record.ValueB = 5'000'000'000;
  // 0.25 is exact in binary, which is why the value read back can be compared with plain equality.
  record.ValueF = 0.25;
  record.Record.E = -7;
  ServiceRequestOutcome put;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendJsonB(&record, put)));
  EXPECT_EQ(put.Result, 1);
  // A new record, so the values checked below can come only from the service and not from the one
  // that was sent.
  ServiceRecordEndpointD read;
  ServiceRequestOutcome got;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&read, got)));
  EXPECT_EQ(read.First, "a");
  EXPECT_EQ(read.ValueB, 5'000'000'000);
  EXPECT_EQ(read.ValueF, 0.25);
  EXPECT_EQ(read.Record.E, -7);

  ServiceTextEndpointC text;
  text.Text = "hello";
  ServiceRequestOutcome textPut;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendJsonB(&text, textPut)));
  EXPECT_EQ(fake_->Body("/service/text_c")["text"], "hello");
}

TEST_F(LocalServiceEndpointsTest, RawFormsFetchBytesAndTextAsTheyAre) {
  StartFake(13);
  ServiceBinaryEndpoint binary;
  ServiceRequestOutcome bytes;
  ASSERT_TRUE(Run(LocalServiceForms::FetchBytes(binary, bytes)));
  EXPECT_EQ(bytes.Result, 1);
  // The zero byte would cut the data short if it were handled as a C string, and 0x80 and 0xff are
  // not valid UTF-8 on their own, so equality shows that the bytes passed through untouched.
  EXPECT_EQ(binary.Bytes, (std::vector<std::uint8_t>{0x00, 0x01, 0x7f, 0x80, 0xff}));
  // This is also the default: the raw reply is not JSON and has no member that could fill Kind.
  EXPECT_EQ(binary.Kind, "snapshot");

  ServiceNamedTextEndpoint named("notes 1");
  // Only the route is escaped; Name keeps the text given to the constructor.
  EXPECT_EQ(named.Route, "/service/texts/notes%201");
  ServiceRequestOutcome text;
  ASSERT_TRUE(Run(LocalServiceForms::FetchText(named, text)));
  EXPECT_EQ(text.Result, 1);
  EXPECT_EQ(named.Text, "text of notes 1");
  EXPECT_EQ(named.Name, "notes 1");

  // A failed fetch keeps the bytes.
  fake_service::RouteScript error;
  error.What = fake_service::RouteScript::Kind::Reply;
  error.Status = 404;
  // The route is scripted after the first fetch, so the same endpoint meets a 404 while it holds
  // five bytes that could be lost.
  fake_->Script("/service/binary", error);
  ServiceRequestOutcome failed;
  ASSERT_TRUE(Run(LocalServiceForms::FetchBytes(binary, failed)));
  EXPECT_EQ(failed.Result, 3);
  EXPECT_EQ(binary.Bytes.size(), 5u);
}

TEST_F(LocalServiceEndpointsTest, UploadsSendTheFileAndAnUnreadableFileSendsNothing) {
  StartFake(14);
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("uploads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The space and the quotes show how the two forms differ: the form upload escapes the quotes and
  // keeps the space, while the file upload puts the name in the URL and escapes both.
  const std::string path = (folder / "take \"1\".bin").string();
  // The length is given because of the zero byte: a, 0, b, CR, LF and c make 6. Without it the
  // string would end after the a.
  const std::string content("a\0b\r\nc", 6);
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before an upload reads it. Binary mode keeps the line ending as it is.
  std::ofstream(path, std::ios::binary) << content;

  ServiceFormUploadEndpoint form(path);
  EXPECT_EQ(form.FileName, "take \"1\".bin");
  EXPECT_EQ(form.Route, "/service/form_upload");
  ServiceRequestOutcome formSent;
  ASSERT_TRUE(Run(LocalServiceForms::Upload(form, formSent)));
  EXPECT_EQ(formSent.Result, 1);
  fake_service::FakeUpload received = fake_->LastUpload();
  EXPECT_EQ(received.Bytes, content);
  EXPECT_EQ(received.FileName, "take %221%22.bin");  // quotes escaped as a form escapes them
  EXPECT_EQ(form.Reply, "received take %221%22.bin");
  EXPECT_EQ(form.Detail, "6 bytes");

  ServiceFileUploadEndpoint file(path);
  EXPECT_EQ(file.Route, "/service/upload/take%20%221%22.bin");
  ServiceRequestOutcome fileSent;
  ASSERT_TRUE(Run(LocalServiceForms::Upload(file, fileSent)));
  EXPECT_EQ(fileSent.Result, 1);
  // LastUpload gives the most recent upload, so it is read again after the second one.
  received = fake_->LastUpload();
  EXPECT_EQ(received.Bytes, content);
  EXPECT_EQ(received.ContentType, protocol::kFileContentType);
  EXPECT_EQ(file.Detail, "6 bytes");

  // Capturing starts after the good uploads, so the single error counted below belongs to the
  // missing file.
  engine::LogCapture log;
  ServiceFormUploadEndpoint missing((folder / "missing.bin").string());
  ServiceRequestOutcome refused;
  engine::IEnumerator routine = LocalServiceForms::Upload(missing, refused);
  EXPECT_FALSE(routine.MoveNext());  // ends at its first step
  EXPECT_EQ(refused.Result, 4);
  EXPECT_TRUE(refused.Finished);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  // This one request is the good form upload from above; the unreadable file added none.
  EXPECT_EQ(fake_->RequestCount("POST /service/form_upload"), 1);
  std::filesystem::remove_all(folder);
}

TEST_F(LocalServiceEndpointsTest, RoutineDKeepsPuttingUntilTheServiceReportsTheValue) {
  fake_service::HttpServiceOptions options;
  options.NamesReportAfterPuts = 3;
  StartFake(15, options);
  StringListEndpoint names;
  // This call passes neither a callback nor a time limit, so the routine goes on until the value
  // is reported. If that did not happen, Run's 10 s would fail the test.
  ASSERT_TRUE(Run(ServiceRequestRoutineD(names, "mode-d")));
  EXPECT_EQ(names.Reported, "mode-d");
  // With the fake set to report after 3 PUTs, the first two leave the old text in place. One GET
  // and one PUT per cycle give three of each.
  EXPECT_EQ(fake_->RequestCount("PUT /names"), 3);
  EXPECT_EQ(fake_->RequestCount("GET /names"), 3);
}

TEST_F(LocalServiceEndpointsTest, RoutineCConfirmsAfterTwoPutsAndSendsNothingWithoutTime) {
  fake_service::HttpServiceOptions options;
  options.NamesReportAfterPuts = 2;
  StartFake(16, options);
  StringListEndpoint names;
  std::optional<bool> confirmed;
  ASSERT_TRUE(Run(ServiceRequestRoutineC(names, "mode-c", address_, [&](bool ok) { confirmed = ok; }, 5.0f)));
  EXPECT_EQ(confirmed, true);
  EXPECT_EQ(fake_->RequestCount("PUT /names"), 2);

  std::optional<bool> none;
  // "other" is not what the service reports, so a routine with time left would have to send a PUT;
  // the zero limit alone prevents it.
  ASSERT_TRUE(Run(ServiceRequestRoutineC(names, "other", address_, [&](bool ok) { none = ok; }, 0.0f)));
  EXPECT_EQ(none, false);
  EXPECT_EQ(fake_->RequestCount("PUT /names"), 2);
  // Both GETs belong to the run that confirmed, one in each of its two cycles; the run without
  // time added nothing.
  EXPECT_EQ(fake_->RequestCount("GET /names"), 2);
}

// A deadline that passes while the GET is in flight ends the cycle there: no PUT goes out after it.
TEST_F(LocalServiceEndpointsTest, RoutineCSendsNoPutOnceItsTimeIsUp) {
  fake_service::HttpServiceOptions options;
  // A single PUT would be enough to confirm, so the false below comes from the deadline and not
  // from a slow service state.
  options.NamesReportAfterPuts = 1;
  StartFake(17, options);
  fake_service::RouteScript slow;
  // A frame moves the engine's clock by 1/60 s but sleeps for about 1 ms, so 0.5 s of wall time
  // can be up to 500 frames, or about 8 s for the routine, against its limit of 1 s.
  slow.DelaySeconds = 0.5;  // many frames, so well past the second of real time allowed
  fake_->Script("/names", slow);
  StringListEndpoint names;
  std::optional<bool> confirmed;
  ASSERT_TRUE(Run(ServiceRequestRoutineC(names, "mode-c", address_, [&](bool ok) { confirmed = ok; }, 1.0f)));
  EXPECT_EQ(confirmed, false);
  EXPECT_EQ(fake_->RequestCount("GET /names"), 1);
  EXPECT_EQ(fake_->RequestCount("PUT /names"), 0);
}

}  // namespace
}  // namespace appweave
