# Third-party libraries, all from Debian packages. Heavy toolkits (VTK, ITK, wx) are
# looked up here once; libraries link them privately and keep their headers out of
# public headers.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenGL REQUIRED)

find_package(VTK REQUIRED COMPONENTS
  CommonCore CommonDataModel CommonExecutionModel CommonMath CommonTransforms
  CommonComputationalGeometry FiltersCore FiltersGeneral FiltersGeometry FiltersHybrid FiltersModeling
  FiltersSources ImagingHybrid
  ImagingCore ImagingColor ImagingGeneral ImagingMath ImagingMorphological ImagingSources
  ImagingStatistics ImagingStencil
  IOImage IOXML IOGeometry
  InteractionStyle InteractionWidgets
  RenderingCore RenderingOpenGL2 RenderingVolume RenderingVolumeOpenGL2 RenderingFreeType
  RenderingAnnotation)


find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl aui html xml core base)

pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
find_package(CURL REQUIRED)
find_package(DCMTK REQUIRED CONFIG)
find_package(GDCM REQUIRED)

# wxWidgets gives variables, not a target: wrap them once.
if(NOT TARGET zd::wx)
  add_library(zd_wx INTERFACE)
  add_library(zd::wx ALIAS zd_wx)
  target_include_directories(zd_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(zd_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(zd_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(zd_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()

# ITK is found where it is used, with the modules it needs: find_package(ITK COMPONENTS ...)
# without a component list links every module, FFTW's among them. Its imported targets carry
# no include folders: add ${ITK_INCLUDE_DIRS} as system includes and keep its templates in a
# few source files.
