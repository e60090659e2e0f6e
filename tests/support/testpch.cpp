// The precompiled test headers are made from this empty file (tests/CMakeLists.txt).
