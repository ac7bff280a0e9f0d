# Engine tests: the per-instance services, the graph framework, the node
# library and the FFT adapter. No display, no VST layer, no product.

# Header-only helpers for engine tests: recording listeners and the reference
# oscillator and pan stage.
add_library(swivelo_engine_test_support INTERFACE)
target_include_directories(swivelo_engine_test_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_engine_test_support INTERFACE swivelo_engine GTest::gtest)

add_executable(swivelo_engine_tests
  shared/GlobalsTest.cpp
  audio/base/AudioGraphTest.cpp
  audio/base/NodeTest.cpp
  audio/base/PortTest.cpp
  audio/filter/Chamberlin12DbTest.cpp
  audio/filter/FilterGroupTest.cpp
  audio/filter/FilterWrapperTest.cpp
  audio/filter/OnePoleTest.cpp
  audio/filter/ParameterSmootherTest.cpp
  audio/modulation/CutoffModulationTest.cpp
  audio/modulation/GlobalPitchModulationTest.cpp
  audio/modulation/ModulationFormulaBitExactTest.cpp
  audio/modulation/ModulationHostileValuesTest.cpp
  audio/modulation/PanModulationGoldenTest.cpp
  audio/modulation/PanModulationTest.cpp
  audio/modulation/QuillbendModulationTest.cpp
  audio/modulation/VolumeModulationTest.cpp
  audio/other/CHalfBandFilterTest.cpp
  audio/other/EgTest.cpp
  audio/other/MixerTest.cpp
  audio/other/OscGoldenTest.cpp
  audio/other/OscTest.cpp
  audio/other/SignalNodesTest.cpp
  audio/other/TimeInfoTest.cpp
  audio/other/WaveBandlimitedTest.cpp
  audio/other/WaveBitExactTest.cpp
  audio/other/WaveDisplayOnlyTest.cpp
  audio/other/WaveTest.cpp
  platform/fft/FFTRealTest.cpp)
# The FFT adapter's tests plan through FFTW directly too, as another library in
# the host's process would.
target_link_libraries(swivelo_engine_tests PRIVATE swivelo_engine_test_support PkgConfig::FFTW3F GTest::gtest_main)
gtest_discover_tests(swivelo_engine_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS engine)
