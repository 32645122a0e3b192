// The local service's HTTP endpoint objects that the service host creates: each holds the port,
// route and state its requests need and the data fields the service exchanges, with their values
// after construction. The requests themselves are made by the local-service client.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/tracking/LinkConstants.h"

namespace appweave {

struct LocalServiceEndpointData {
  LocalServiceEndpointData(std::string route) : Route(std::move(route)) {}
  int State = 3;
  int Port = link_constants::kServiceHttpPort;
  std::string Route;
};

// A 4 x 4 matrix held as 16 floats, row by row; identity after construction.
struct TransformEndpoint : LocalServiceEndpointData {
  TransformEndpoint() : LocalServiceEndpointData("/transform") {}
  std::array<float, 16> Matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct AreaEndpoint : LocalServiceEndpointData {
  AreaEndpoint() : LocalServiceEndpointData("/area") {}
  std::vector<std::array<float, 2>> Corners = {{-1.5f, 1.5f}, {-1.5f, -1.5f}, {1.5f, -1.5f},
                                               {1.5f, 1.5f}};
  int Number = 0;
  float Size = 2.5f;
  std::vector<float> Values = {0.0f, 0.0f};  // x then z of the area's centre
};

struct ServiceEndpointD : LocalServiceEndpointData {
  ServiceEndpointD() : LocalServiceEndpointData("/status") {}
  std::string Text;
};

struct ServiceEndpointE : LocalServiceEndpointData {
  ServiceEndpointE() : LocalServiceEndpointData("/check") {}
  std::string Text;
};

struct StringListEndpoint : LocalServiceEndpointData {
  StringListEndpoint() : LocalServiceEndpointData("/names") { State = 15; }
  std::string Requested;
  std::string Reported;
  std::vector<std::string> Items;
};

struct IntrinsicsRecord {
  float PrincipalX = 719.5f;
  float PrincipalY = 539.5f;
  float FocalX = 965.77307f;
  float FocalY = 965.20294f;
};

struct CameraIntrinsicsEndpoint : LocalServiceEndpointData {
  CameraIntrinsicsEndpoint() : LocalServiceEndpointData("/camera") {}
  IntrinsicsRecord First;
  IntrinsicsRecord Second;
  bool FlagA = false;
  bool FlagB = false;
  int FlagValue = 0;
  // The camera's pose in the service's frame: row i holds the matrix elements m_i0 .. m_i3.
  std::array<std::array<float, 4>, 4> PoseRows = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                                   {0, 0, 0, 1}}};
  std::array<int, 4> Numbers = {0, 0, 0, 0};
};

struct ServiceEndpointF : LocalServiceEndpointData {
  ServiceEndpointF() : LocalServiceEndpointData("/view_mode") {}
  bool First = false;
  bool Second = false;
};

}  // namespace appweave
