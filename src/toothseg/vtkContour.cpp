/*
 * Holds one reference to each of two new poly data objects and releases both on destruction.
 */
#include "toothseg/vtkContour.h"

#include <vtkPolyData.h>

vtkContour::vtkContour() : m_polyData(vtkPolyData::New()), m_secondPolyData(vtkPolyData::New()) {
  (void)m_flag;
}

vtkContour::~vtkContour() {
  m_polyData->Delete();
  m_secondPolyData->Delete();
}
