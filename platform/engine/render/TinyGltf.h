#pragma once
// tinygltf as this project uses it. Every user includes this header rather than <tiny_gltf.h>:
// - The library's namespace is renamed (tinygltf -> engine_tinygltf) for our copy, which is
//   compiled from the header in TinyGltfImplementation.cpp. libdraco, which assimp loads, exports
//   an older tinygltf with other class layouts under the plain names; with our own names no link
//   order can bind our calls to its code.
// - Pictures are never decoded or encoded (avatars are read from self-contained data-only files),
//   so the image hooks are compiled out.

#ifndef TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE
#endif
#ifndef TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#endif
#define tinygltf engine_tinygltf
#include <tiny_gltf.h>
