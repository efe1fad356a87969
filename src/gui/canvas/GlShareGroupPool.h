// The shader programs a share group's canvases draw with, by their sources.
#pragma once

#include <vtkShader.h>
#include <vtkShaderProgram.h>
#include <vtkSmartPointer.h>

#include <string>
#include <unordered_map>

#include "gui/canvas/GlShareGroup.h"

// The programs of a group by their sources, compiled for the first window that asks for one and
// bound by every window that asks later.
struct GlShareGroup::Pool {
  std::unordered_map<std::string, vtkSmartPointer<vtkShaderProgram>> programs;
  size_t compiles = 0;

  vtkShaderProgram* Find(const std::string& vertex, const std::string& fragment,
                         const std::string& geometry) {
    std::string key;
    key.reserve(vertex.size() + fragment.size() + geometry.size() + 2);
    key.append(vertex).append(1, '\0').append(fragment).append(1, '\0').append(geometry);
    vtkSmartPointer<vtkShaderProgram>& program = programs[key];
    if (!program) {
      // The program keeps sources of its own: a caller's shader objects change their sources
      // for their next program, and a released program is compiled again from these.
      program = vtkSmartPointer<vtkShaderProgram>::New();
      program->GetVertexShader()->SetSource(vertex);
      program->GetFragmentShader()->SetSource(fragment);
      program->GetGeometryShader()->SetSource(geometry);
    }
    return program;
  }
};
