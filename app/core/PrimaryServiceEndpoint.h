// `PrimaryServiceEndpoint`: the local service's endpoint on port 8001 as the application state
// holds it: two address texts and a calibration text, the last copied from the class's default at
// construction. The web services library (which builds later) sets DefaultCalibration to the
// camera calibration's built-in text at start-up and fills the texts from the service's replies.
// Main thread only.
#pragma once

#include <string>

namespace appweave {

class PrimaryServiceEndpoint {
 public:
  static constexpr int kPort = 8001;
  static inline std::string DefaultCalibration;

  PrimaryServiceEndpoint();
  // Both addresses to the placeholder, the calibration to DefaultCalibration.
  void Reset();

  std::string AddressA;
  std::string AddressB;
  std::string Calibration;
};

}  // namespace appweave
