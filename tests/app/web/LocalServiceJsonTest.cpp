/*
 * Checks the conversion between endpoint records and JSON without a network. Encode writes a
 * record as a request body, Populate reads a reply into a record, and AddressOf gives the port,
 * route, time-out and reply limit a request needs. Populate works whole or not at all: one bad
 * value throws InvalidDataError and leaves the record as it was, while absent members keep their
 * values and unknown ones are passed over. Encoded bodies are compared as complete text, so member
 * names, their order and the number format are all fixed by these tests.
 */
#include "app/web/LocalServiceJson.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

TEST(LocalServiceJsonTest, BodiesHoldTheDataFieldsInOrder) {
  ServiceEndpointC profile;
  profile.Command = "set_profile";
  profile.Count = 3;
  profile.Values = {{1.0f, 2.5f, -3.0f}};
  // Whole floats keep their decimal part (1.0) while the integer count has none, and there are no
  // spaces between members.
  EXPECT_EQ(LocalServiceJson::Encode(&profile), R"({"command":"set_profile","count":3,"values":[[1.0,2.5,-3.0]]})");
  RecordingServiceEndpoint calibration;
  EXPECT_EQ(LocalServiceJson::Encode(&calibration), R"({"value":1})");
  ServiceEndpointF view;
  view.First = true;
  EXPECT_EQ(LocalServiceJson::Encode(&view), R"({"first":true,"second":false})");

  const auto address = LocalServiceJson::AddressOf(&calibration);
  EXPECT_EQ(address.Port, 8000);
  EXPECT_EQ(address.Route, "/calibration");
  StringListEndpoint names;
  EXPECT_EQ(LocalServiceJson::AddressOf(&names).TimeoutSeconds, 15);
  // The cast gives the null pointer an endpoint type. A null endpoint is reported as a missing
  // argument, not as invalid data.
  EXPECT_THROW(LocalServiceJson::AddressOf(static_cast<TransformEndpoint*>(nullptr)), ArgumentMissingError);
}

TEST(LocalServiceJsonTest, RepliesFillNamedFieldsOnlyAndRejectBadValuesWhole) {
  StringListEndpoint names;
  // The reply below has no such member, so this text must survive.
  names.Requested = "keep";
  LocalServiceJson::Populate(&names, R"({"reported":"2024-01-02T03:04:05Z","items":["a","b"],"unknown":{}})");
  EXPECT_EQ(names.Requested, "keep");
  EXPECT_EQ(names.Reported, "2024-01-02T03:04:05Z");  // a date-like text stays the text sent
  EXPECT_EQ(names.Items, (std::vector<std::string>{"a", "b"}));

  AreaEndpoint area;
  const auto before = area.Corners;
  // The first member is good, the second is not: nothing is applied.
  for (const char* bad : {R"({"size":1.0,"corners":[[1]]})", R"({"size":1.0,"number":1.5})",
                          R"({"size":1.0,"number":99999999999})", R"({"size":"1"})", "", "{", "null"}) {
    SCOPED_TRACE(bad);
    // Besides the wrong shapes, the list has 1.5, which is no integer, and 99999999999, which is
    // too large for a 32-bit one. The last three texts are empty, cut short and null, none of them
    // an object.
    EXPECT_THROW(LocalServiceJson::Populate(&area, bad), InvalidDataError);
    // Several of the replies begin with a valid size of 1.0; applying members one by one would
    // leave 1.0 here instead of the default 2.5.
    EXPECT_FLOAT_EQ(area.Size, 2.5f);
    EXPECT_EQ(area.Corners, before);
  }
  CameraIntrinsicsEndpoint camera;
  LocalServiceJson::Populate(&camera, R"({"first":{"fx":100},"pose":[[1,0,0,4],[0,1,0,5],[0,0,1,6],[0,0,0,1]]})");
  EXPECT_FLOAT_EQ(camera.First.FocalX, 100.0f);
  // A nested object is merged, not replaced: the reply named just fx, so the other members of
  // First keep their defaults.
  EXPECT_FLOAT_EQ(camera.First.PrincipalX, 719.5f);
  // Rows come first in the pose, so [2][3] is the last number of the third row, 6.
  EXPECT_FLOAT_EQ(camera.PoseRows[2][3], 6.0f);
}

TEST(LocalServiceJsonTest, EveryEndpointOfTheCatalogueHasItsBodyAndAddress) {
  ServiceEndpointB refresh;
  EXPECT_EQ(LocalServiceJson::Encode(&refresh), "{}");
  ServiceCommandEndpointC command;
  EXPECT_EQ(LocalServiceJson::Encode(&command), "{}");
  ServiceFileListEndpoint listing;
  listing.Files = {{"a.log", 12, "t", 3}};
  EXPECT_EQ(LocalServiceJson::Encode(&listing), R"({"files":[{"name":"a.log","size":12,"stamp":"t","order":3}]})");
  ServiceRecordEndpointD record;
  // An untouched record still writes all of these members. The 0.0 of e and f marks them as
  // floating point, the plain 0 of the others as integers.
  EXPECT_EQ(LocalServiceJson::Encode(&record),
            R"({"first":"","second":"","a":0,"b":0,"c":0,"d":0,"e":0.0,"f":0.0,)"
            R"("record":{"a":0,"b":0,"c":0,"d":0,"e":0},"h":0})");
  ServiceBinaryEndpoint binary;
  binary.Bytes = {0, 255};
  // Bytes are written as an array of numbers from 0 to 255, not as base64 text.
  EXPECT_EQ(LocalServiceJson::Encode(&binary), R"({"kind":"snapshot","bytes":[0,255]})");
  // The file name is the last part of the path. The record stores both when it is built, and the
  // body has the path and not the file's content.
  ServiceFileUploadEndpoint upload("/tmp/x/take 1.bin");
  EXPECT_EQ(LocalServiceJson::Encode(&upload),
            R"({"path":"/tmp/x/take 1.bin","file_name":"take 1.bin","reply":"","detail":""})");

  // Port 8001 unless the catalogue says 8000; time-out 3 s; only a file's reply may exceed 4 MiB.
  struct Case {
    const char* name;
    ServiceEndpointRef endpoint;
    int port;
    std::string route;
    // In bytes: 4u << 20 is 4 x 1,048,576 = 4,194,304, and 32u << 20 is 33,554,432.
    std::size_t cap;
  };
  // Named objects, because the table refers to them by address and they must live as long as it
  // does.
  ServiceFileEndpoint file("a b/c");
  ServiceTextEndpointA text;
  ServiceFlagEndpoint flag;
  const Case cases[] = {
      {"listing", &listing, 8001, "/service/files", 4u << 20},
      {"file", &file, 8001, "/service/files/a%20b%2Fc", 32u << 20},
      {"refresh", &refresh, 8000, "/refresh", 4u << 20},
      {"text", &text, 8001, "/service/text_a", 4u << 20},
      {"flag", &flag, 8000, "/flag", 4u << 20},
      {"command", &command, 8000, "/command_c", 4u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = LocalServiceJson::AddressOf(c.endpoint);
    EXPECT_EQ(address.Port, c.port);
    EXPECT_EQ(address.Route, c.route);
    EXPECT_EQ(address.TimeoutSeconds, 3);
    EXPECT_EQ(address.MaxReplyBytes, c.cap);
  }
}

TEST(LocalServiceJsonTest, NestedRecordsAndWideIntegersAreCheckedLikeTheRest) {
  ServiceRecordEndpointB record;
  // -9000000000 does not fit in 32 bits. The empty object among the entries still counts, as an
  // entry with default values, so the size is 2.
  LocalServiceJson::Populate(&record, R"({"record":{"e":-9000000000},"entries":[{"a":"x"},{}],"b":-4})");
  EXPECT_EQ(record.Record.E, -9000000000);
  EXPECT_EQ(record.Record.A, 0);
  ASSERT_EQ(record.Entries.size(), 2u);
  EXPECT_EQ(record.Entries[0].A, "x");
  EXPECT_EQ(record.ValueB, -4);

  ServiceBinaryEndpoint binary;
  binary.Bytes = {7};
  for (const char* bad : {R"({"bytes":[256]})", R"({"bytes":[-1]})", R"({"bytes":"AAE="})",
                          R"({"kind":"k","bytes":[1,2.5]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(LocalServiceJson::Populate(&binary, bad), InvalidDataError);
    // 256 and -1 lie just outside a byte, base64 text is not accepted, and 2.5 comes after a valid
    // kind and a valid first byte. The old byte and kind stay in each case.
    EXPECT_EQ(binary.Bytes, std::vector<std::uint8_t>{7});
    EXPECT_EQ(binary.Kind, "snapshot");
  }
  ServiceRecordEndpointA wide;
  // This is 2^63, one more than the largest signed 64-bit integer. It would fit an unsigned one,
  // so it has to be refused before a conversion could turn it negative; -2^63 below is the
  // smallest value that fits.
  EXPECT_THROW(LocalServiceJson::Populate(&wide, R"({"number":9223372036854775808})"), InvalidDataError);
  LocalServiceJson::Populate(&wide, R"({"number":-9223372036854775808})");
  EXPECT_EQ(wide.Number, std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace appweave
