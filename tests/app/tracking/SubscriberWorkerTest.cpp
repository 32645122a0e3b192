// Subscriber workers over an in-process ZeroMQ link: every frame is recorded byte for byte before
// it is parsed, the main thread's drain gives the newest item, and the queues stay bounded when
// the main thread stalls.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <iterator>

#include "app/tracking/AuxStreamSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/RuntimeStats.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

using test_support::InprocPublisher;
using test_support::TempFolder;
using test_support::WaitFor;

// Feeds subscriber workers from publishers in the same process and compares what was queued,
// counted and recorded with what was sent. A test with a publisher starts its worker and then
// calls SyncWorker, because a ZeroMQ subscriber misses whatever is published before its
// subscription is in place. Recorders are opened after that first synchronisation, to keep its
// markers out of the store. Counters belong to the whole process and change on the worker's
// thread, so the tests use differences from an earlier reading and poll with WaitFor. A store is
// read back only once the worker is stopped and the recorder closed.
std::string FrameBytes(std::uint32_t frameId, int objects) {
  link::ObjsFrame frame;
  frame.set_frame_id(frameId);
  frame.set_send_time(1000u + frameId);
  for (int i = 0; i < objects; ++i) {
    link::ObjEntry* entry = frame.add_objs();
    entry->set_obj_id(static_cast<std::uint32_t>(i + 1));
    entry->set_state(link::TRACKING);
    entry->set_points(std::string(32, static_cast<char>(i)));
    // Each entry carries 672 * 4 = 2688 bytes here, which the test of the frame bound relies on to
    // exceed 4096 with two entries.
    entry->set_raw_motion(std::string(672 * 4, static_cast<char>(frameId)));
  }
  return frame.SerializeAsString();
}

// Reads a packet store independently of the writer: count, then length-prefixed records.
std::vector<std::string> ReadStore(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Puts the lowest byte first: 2C 01 00 00 gives 44 + (1 << 8) = 300. The step through unsigned
  // char matters where char is signed, since a byte of 0x80 or more would otherwise be
  // sign-extended and set all the higher bits.
  auto le32 = [&data](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return v;
  };
  std::vector<std::string> records;
  // Too short even for the count; the empty result is left for the caller's comparison to report.
  if (data.size() < 4) return records;
  const std::uint32_t count = le32(0);
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count && at + 4 <= data.size(); ++i) {
    const std::uint32_t length = le32(at);
    at += 4;
    // Compares with the bytes that remain. The loop condition keeps `at` within the data, so the
    // subtraction cannot wrap, and a record cut short is never returned as if it were whole.
    if (length > data.size() - at) break;
    records.push_back(data.substr(at, length));
    at += length;
  }
  // Together these two checks catch both kinds of damage: bytes beyond the last counted record,
  // and a count that promises more records than the file holds.
  EXPECT_EQ(at, data.size()) << "trailing bytes in store";
  EXPECT_EQ(records.size(), count);
  return records;
}

// What the worker and publisher of a test share. An inproc endpoint is reachable only within one
// context, so both must use this one. Declare the Link before the sockets and workers that use it:
// locals are destroyed in reverse, and ending a ZeroMQ context blocks until its sockets are
// closed.
struct Link {
  std::shared_ptr<zmq::context_t> context = std::make_shared<zmq::context_t>();
  std::string endpoint = test_support::UniqueInprocName("objs");
  TempFolder folder;
  SubscriberWorkerOptions Options() { return {context, folder.Path(), {}}; }
};

using test_support::kMarkerBase;

// A publisher on an ephemeral TCP port of the loopback interface.
class TcpPublisher {
 public:
  // The "*" lets the system choose a free port, so parallel runs do not collide; last_endpoint
  // then gives the address with the actual number. Zero linger keeps unsent frames from holding up
  // the end of the context.
  explicit TcpPublisher(zmq::context_t& context) : socket_(context, zmq::socket_type::pub) {
    socket_.set(zmq::sockopt::linger, 0);
    socket_.bind("tcp://127.0.0.1:*");
    endpoint_ = socket_.get(zmq::sockopt::last_endpoint);
  }
  const std::string& Endpoint() const { return endpoint_; }
  void Send(const std::string& bytes) { socket_.send(zmq::buffer(bytes), zmq::send_flags::none); }

  // Starts reporting the moments a subscriber's connection goes away.
  void WatchDisconnects(zmq::context_t& context) {
    // ZeroMQ delivers socket events through a PAIR socket on an inproc address, so `context` must
    // be the one this publisher was built with.
    const std::string address = test_support::UniqueInprocName("publisher-monitor");
    ASSERT_EQ(zmq_socket_monitor(socket_.handle(), address.c_str(), ZMQ_EVENT_DISCONNECTED), 0);
    monitor_ = std::make_unique<zmq::socket_t>(context, zmq::socket_type::pair);
    monitor_->set(zmq::sockopt::linger, 0);
    monitor_->connect(address);
  }
  // True when a disconnection is reported within `limit`.
  bool WaitForDisconnect(std::chrono::milliseconds limit) {
    // Needs WatchDisconnects to have been called, as monitor_ is null until then.
    zmq::pollitem_t item{monitor_->handle(), 0, ZMQ_POLLIN, 0};
    if (zmq::poll(&item, 1, limit) == 0) return false;
    zmq::message_t event, address;
    // One event arrives as two frames, the event data and then the peer's address. Both are taken
    // so that the next call starts at a new event.
    return monitor_->recv(event) && monitor_->recv(address);
  }
  ~TcpPublisher() {
    // A null address ends the monitoring while socket_ is still open; the members are destroyed
    // only after this body.
    if (monitor_) zmq_socket_monitor(socket_.handle(), nullptr, 0);
  }

 private:
  zmq::socket_t socket_;
  std::string endpoint_;
  std::unique_ptr<zmq::socket_t> monitor_;
};

TEST(SubscriberWorkerTest, RecordsEveryFrameByteIdenticalAndDrainGivesNewest) {
  Link link;
  InprocPublisher publisher(*link.context, link.endpoint);
  auto worker = ObjsFrameSubscriber::ForEndpoint(link.Options(), link.endpoint);
  EXPECT_EQ(std::filesystem::path(worker->Recorder().Path()).filename(), "ObjsFrame.packets.bin");
  worker->Start();
  std::uint32_t marker = kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(publisher, *worker, marker);

  worker->Recorder().Open();
  const auto before = RuntimeStats::CounterValue(worker->ReceivedCounterKey());
  std::vector<std::string> sent;
  for (std::uint32_t id = 1; id <= 500; ++id) {
    sent.push_back(FrameBytes(id, 8));
    publisher.Send(sent.back());
  }
  ASSERT_TRUE(WaitFor(
      [&] { return RuntimeStats::CounterValue(worker->ReceivedCounterKey()) - before == 500; }));
  // A frame is counted before it has been parsed and queued, so 500 received does not yet mean 500
  // is in the queue. The drain is repeated until that id comes out. It goes through a separate
  // `item`, since a drain that finds nothing clears its argument and would wipe the newest frame.
  std::optional<ObjsFrame> newest;
  ASSERT_TRUE(WaitFor([&] {
    std::optional<ObjsFrame> item;
    if (worker->DrainLatest(item)) newest = item;
    return newest && newest->frame_id() == 500;
  }));
  worker->Recorder().Close();
  worker->Stop();

  EXPECT_EQ(newest->objs_size(), 8);
  EXPECT_FLOAT_EQ(RuntimeStats::FloatValue(ObjsFrameSubscriber::kPointsKey), 16.0f);
  EXPECT_EQ(RuntimeStats::LongValue(ObjsFrameSubscriber::kFrameIdKey), 500);
  // Compares order as well as content. All 500 frames must be in the store even though the drain
  // above may have passed over many of them.
  EXPECT_EQ(ReadStore(worker->Recorder().Path()), sent);
}

TEST(SubscriberWorkerTest, StalledMainThreadKeepsQueuesBoundedAndCountsDrops) {
  Link link;
  InprocPublisher objsPublisher(*link.context, link.endpoint);
  const std::string cloudEndpoint = test_support::UniqueInprocName("cloud");
  InprocPublisher cloudPublisher(*link.context, cloudEndpoint);
  auto objs = ObjsFrameSubscriber::ForEndpoint(link.Options(), link.endpoint);
  auto cloud = AuxStreamSubscriber::ForEndpoint(link.Options(), cloudEndpoint);
  objs->Start();
  cloud->Start();
  link::PointCloudFrame cloudFrame;
  // One counter serves both workers, so no marker id is used twice.
  std::uint32_t marker = kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(objsPublisher, *objs, marker);
  test_support::SyncWorker<PointCloudFrame>(cloudPublisher, *cloud, marker);

  // Installed after the synchronisation, so warnings from the marker phase are not counted.
  engine::LogCapture log;
  const auto droppedBefore = RuntimeStats::CounterValue(cloud->DroppedCounterKey());
  const auto cloudBefore = RuntimeStats::CounterValue(cloud->ReceivedCounterKey());
  const auto objsBefore = RuntimeStats::CounterValue(objs->ReceivedCounterKey());
  for (std::uint32_t id = 1; id <= 100; ++id) {
    cloudFrame.set_frame_id(id);
    cloudPublisher.Send(cloudFrame.SerializeAsString());
    objsPublisher.Send(FrameBytes(id, 2));
  }
  ASSERT_TRUE(WaitFor([&] {
    return RuntimeStats::CounterValue(cloud->ReceivedCounterKey()) - cloudBefore == 100 &&
           RuntimeStats::CounterValue(objs->ReceivedCounterKey()) - objsBefore == 100 &&
           RuntimeStats::CounterValue(cloud->DroppedCounterKey()) - droppedBefore == 80;
  }));
  // The point-cloud worker parses every frame: 100 items, 20 kept, 80 dropped with a warning each.
  EXPECT_EQ(cloud->QueuedCount(), 20u);
  // A lower bound only, because the object worker logs into the same capture and may add warnings
  // of its own.
  EXPECT_EQ(log.Count(engine::LogType::Warning) >= 80u, true);
  // How many object frames are waiting depends on timing, so only the limit is checked.
  EXPECT_LE(objs->QueuedCount(), 20u);

  std::optional<PointCloudFrame> newestCloud;
  // One drain is enough here: the wait above saw 80 drops, so frame 100 has already been queued.
  // The object worker has only counted its last frame by then, hence the polling below.
  ASSERT_TRUE(cloud->DrainLatest(newestCloud));
  EXPECT_EQ(newestCloud->frame_id(), 100u);
  std::optional<ObjsFrame> newestObjs;
  ASSERT_TRUE(WaitFor([&] {
    std::optional<ObjsFrame> item;
    if (objs->DrainLatest(item)) newestObjs = item;
    return newestObjs && newestObjs->frame_id() == 100;
  }));
  objs->Stop();
  cloud->Stop();
}

TEST(SubscriberWorkerTest, UnparsableFramesAreRecordedAndClosedStoreFramesOnlyCounted) {
  Link link;
  InprocPublisher publisher(*link.context, link.endpoint);
  auto worker = ObjsFrameSubscriber::ForEndpoint(link.Options(), link.endpoint);
  worker->Start();
  std::uint32_t marker = kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(publisher, *worker, marker);

  // While the store is closed a frame is counted but not recorded.
  auto before = RuntimeStats::CounterValue(worker->ReceivedCounterKey());
  publisher.Send(FrameBytes(1, 1));
  // SyncWorker left the queue empty, so a count of 1 can only be this frame. It was counted before
  // it was queued, which makes the next check valid without another wait.
  ASSERT_TRUE(WaitFor([&] { return worker->QueuedCount() == 1; }));
  EXPECT_EQ(RuntimeStats::CounterValue(worker->ReceivedCounterKey()) - before, 1);

  // A frame that fails to parse is recorded, logs one error and queues nothing.
  engine::LogCapture log;
  ObjsFrame taken;
  // Empties the queue again, so that the later count of 0 speaks for the bad frame alone.
  ASSERT_TRUE(worker->TryDequeue(taken));
  worker->Recorder().Open();
  before = RuntimeStats::CounterValue(worker->ReceivedCounterKey());
  const std::string garbage = "\x0a\xff\xff\xff";
  publisher.Send(garbage);
  // The error is logged after the frame was counted and recorded, so once it appears the checks
  // below need no polling.
  ASSERT_TRUE(WaitFor([&] { return log.Count(engine::LogType::Error) == 1u; }));
  EXPECT_EQ(RuntimeStats::CounterValue(worker->ReceivedCounterKey()) - before, 1);
  EXPECT_EQ(worker->QueuedCount(), 0u);
  worker->Stop();
  worker->Recorder().Close();
  // Exactly one record: the good frame sent while the store was closed must not turn up here.
  EXPECT_EQ(ReadStore(worker->Recorder().Path()), std::vector<std::string>{garbage});
}

TEST(SubscriberWorkerTest, QueueOverflowDropsOldestWithOneWarningEach) {
  Link link;
  // The worker is never started. Enqueue runs on the test's own thread, which makes the number of
  // drops exact.
  auto worker = AuxStreamSubscriber::ForEndpoint(link.Options(), link.endpoint);
  engine::LogCapture log;
  const auto before = RuntimeStats::CounterValue(worker->DroppedCounterKey());
  for (std::uint32_t id = 1; id <= 25; ++id) {
    PointCloudFrame frame;
    frame.set_frame_id(id);
    worker->Enqueue(frame);
  }
  // 25 items into a queue of 20 push out 5, ids 1 to 5, so the oldest one left is 6.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 5u);
  EXPECT_EQ(RuntimeStats::CounterValue(worker->DroppedCounterKey()) - before, 5);
  PointCloudFrame oldest;
  ASSERT_TRUE(worker->TryDequeue(oldest));
  EXPECT_EQ(oldest.frame_id(), 6u);
  std::optional<PointCloudFrame> newest;
  ASSERT_TRUE(worker->DrainLatest(newest));
  EXPECT_EQ(newest->frame_id(), 25u);
  // The queue is now empty. DrainLatest reports that and also resets the optional, so a caller
  // cannot mistake the previous item for a new one.
  EXPECT_FALSE(worker->DrainLatest(newest));
  EXPECT_FALSE(newest.has_value());
}

TEST(SubscriberWorkerTest, StartStopLifecycle) {
  Link link;
  // Atomic because the worker's thread reads it while the test writes it. Declared before the
  // worker, so the flag outlives the thread that polls it.
  std::atomic<bool> ownerAlive{true};
  SubscriberWorkerOptions options = link.Options();
  options.OwnerAlive = [&ownerAlive] { return ownerAlive.load(); };
  auto worker = ObjsFrameSubscriber::ForEndpoint(options, link.endpoint);
  worker->Stop();  // never started: nothing
  EXPECT_FALSE(worker->IsThreadAlive());
  worker->Start();
  // Starting a worker that already runs must leave it running.
  worker->Start();
  EXPECT_TRUE(worker->IsThreadAlive());
  // Destroying the owner ends the loop without Stop; a later Start runs a fresh thread.
  ownerAlive = false;
  // Nothing is published here, so the worker has to notice the flag without a frame to wake it;
  // its wait for data cannot be endless.
  ASSERT_TRUE(WaitFor([&] { return !worker->IsThreadAlive(); }));
  // Set before Start, or the new thread would see a dead owner and end at once. No Stop comes in
  // between, so Start has to deal with a thread that has already finished.
  ownerAlive = true;
  worker->Start();
  EXPECT_TRUE(worker->IsThreadAlive());
  worker->Stop();
  EXPECT_FALSE(worker->IsThreadAlive());

  // A malformed endpoint ends the thread only.
  auto broken = ObjsFrameSubscriber::ForEndpoint(link.Options(), "no-such-transport://x");
  engine::LogCapture log;
  broken->Start();
  // The failed connection has to be caught inside the thread, because an exception that leaves a
  // thread's function terminates the whole process. Stop is then called on a thread that has
  // already ended.
  ASSERT_TRUE(WaitFor([&] { return !broken->IsThreadAlive(); }));
  broken->Stop();
}

TEST(SubscriberWorkerTest, OversizedFrameOverTcpIsRefusedBeforeItIsReceived) {
  // The socket's frame bound stops a publisher from making the receiver allocate and record a
  // frame of any size. ZeroMQ drops the offending connection; a restart of the worker connects
  // afresh.
  Link link;
  TcpPublisher tcp(*link.context);
  // Set up before the worker connects, so that no disconnection can go unreported.
  tcp.WatchDisconnects(*link.context);

  constexpr std::int64_t kBound = 4096;
  SubscriberWorkerOptions options = link.Options();
  options.MaxFrameBytes = kBound;
  auto worker = ObjsFrameSubscriber::ForEndpoint(options, tcp.Endpoint());
  worker->Start();
  std::uint32_t marker = kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(tcp, *worker, marker);

  worker->Recorder().Open();
  const auto before = RuntimeStats::CounterValue(worker->ReceivedCounterKey());
  // The raw motion alone is 2 * 2688 = 5376 bytes, while the markers carry only an id and stay far
  // below the bound.
  const std::string oversized = FrameBytes(77, 2);  // two entries of raw motion: > 4096 bytes
  ASSERT_GT(static_cast<std::int64_t>(oversized.size()), kBound);
  tcp.Send(oversized);
  // The subscriber refuses the frame from its header and drops the connection.
  ASSERT_TRUE(tcp.WaitForDisconnect(std::chrono::seconds(5)));
  // Only after the wait above: Stop closes the connection as well, and its disconnection would
  // otherwise pass for the refusal.
  worker->Stop();
  worker->Start();
  test_support::SyncWorker<ObjsFrame>(tcp, *worker, marker);  // frames within the bound arrive again
  worker->Stop();
  worker->Recorder().Close();

  const std::vector<std::string> records = ReadStore(worker->Recorder().Path());
  // The recorder stayed open during the second synchronisation, and how many markers that took is
  // not fixed. The records are therefore compared with the received counter rather than with a
  // constant.
  EXPECT_EQ(static_cast<std::int64_t>(records.size()),
            RuntimeStats::CounterValue(worker->ReceivedCounterKey()) - before);
  for (const std::string& record : records) {
    EXPECT_LE(static_cast<std::int64_t>(record.size()), kBound);
  }
}

// Having a handler is all that counts: a caught signal interrupts a blocking wait, whereas an
// ignored one does not.
void IgnoreSignal(int) {}

TEST(SubscriberWorkerTest, SignalsInterruptingTheWaitDoNotEndTheWorker) {
  // A handler installed without SA_RESTART makes a wait that a signal interrupts fail with
  // EINTR; the worker must treat that as a spurious wake-up, not as a broken socket.
  struct sigaction action {};
  // The braces above set sa_flags to 0, which leaves SA_RESTART off.
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR2, &action, &previous), 0);

  Link link;
  InprocPublisher publisher(*link.context, link.endpoint);
  auto worker = ObjsFrameSubscriber::ForEndpoint(link.Options(), link.endpoint);
  worker->Start();
  std::uint32_t marker = kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(publisher, *worker, marker);
  // The worker spends nearly all its time waiting; signal every thread of the process a few
  // times so that some signals land inside that wait.
  for (int round = 0; round < 20; ++round) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      // Each entry's name is a thread id. The signal goes to that thread alone, whereas one sent
      // to the process would be handled by whichever thread the kernel picks.
      const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
      ::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR2);
    }
    // Gives the worker time to return to its wait before the next round; otherwise the signals
    // would bunch up on one wake-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(worker->IsThreadAlive());
  // A live thread could still have lost its socket, so a marker has to make the full trip as well.
  test_support::SyncWorker<ObjsFrame>(publisher, *worker, marker);
  worker->Stop();
  ::sigaction(SIGUSR2, &previous, nullptr);
}

// An object-frame worker whose parse of frame 1 waits until the test opens the gate, so that
// further frames pile up in the socket meanwhile.
class GatedWorker final : public SubscriberWorker<ObjsFrame> {
 public:
  using SubscriberWorker<ObjsFrame>::SubscriberWorker;
  // Open comes first, since Stop would otherwise wait for a thread that is blocked in Parse.
  // Stopping here rather than in the base class matters too: the thread calls this class's Parse
  // and uses its mutex and condition variable, which are gone by the time the base destructor
  // runs.
  ~GatedWorker() override {
    Open();
    Stop();
  }
  ObjsFrame Parse(std::span<const std::uint8_t> bytes) override {
    ObjsFrame frame;
    frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    // Marker ids start above 1000000, so SyncWorker gets through while the gate is still closed.
    if (frame.frame_id() == 1) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Set and announced under the lock, then the wait releases the mutex so that Open can take
      // it. If the gate was opened earlier, the predicate holds and the wait returns at once.
      parsing_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
    return frame;
  }
  void WaitUntilParsing() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The limit of 5 s keeps a frame that never arrives from hanging the test; a timeout is not
    // reported here.
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return parsing_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The gate stays open for good, so the destructor may call this again after the test has.
    open_ = true;
    changed_.notify_all();
  }

 protected:
  // Selects the behaviour under test: record everything that is pending, but parse only the last
  // frame.
  bool ShouldDrainToLatest() const override { return true; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool parsing_ = false;
  bool open_ = false;
};

TEST(SubscriberWorkerTest, PendingFramesAreAllRecordedButOnlyTheNewestIsParsed) {
  Link link;
  InprocPublisher publisher(*link.context, link.endpoint);
  GatedWorker worker(link.endpoint, "ObjsFrame", link.Options());
  worker.Start();
  std::uint32_t marker = kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(publisher, worker, marker);
  worker.Recorder().Open();
  const auto before = RuntimeStats::CounterValue(worker.ReceivedCounterKey());
  publisher.Send(FrameBytes(1, 1));
  // Without this wait the worker might find frame 1 pending together with the later ones, skip it
  // as outdated and never reach the gate.
  worker.WaitUntilParsing();
  // Sent while Parse is blocked, so all three are waiting in the socket when the gate opens.
  for (std::uint32_t id = 2; id <= 4; ++id) publisher.Send(FrameBytes(id, 1));
  worker.Open();
  // Two items, not four: frame 1, which was already being parsed, and frame 4, the newest of those
  // that piled up. The received counter and the store must still show all four.
  ASSERT_TRUE(WaitFor([&] { return worker.QueuedCount() == 2; }));
  EXPECT_EQ(RuntimeStats::CounterValue(worker.ReceivedCounterKey()) - before, 4);
  ObjsFrame first, second;
  ASSERT_TRUE(worker.TryDequeue(first));
  ASSERT_TRUE(worker.TryDequeue(second));
  EXPECT_EQ(first.frame_id(), 1u);
  EXPECT_EQ(second.frame_id(), 4u);  // frames 2 and 3 were recorded, never parsed
  worker.Stop();
  worker.Recorder().Close();
  EXPECT_EQ(ReadStore(worker.Recorder().Path()).size(), 4u);
}

}  // namespace
}  // namespace appweave
