/*
 * Finds the triangle pairs of two surfaces that cross, by building an oriented box tree over each
 * input and testing the cells of overlapping leaves. RequestData prepares the outputs and trees,
 * publishes a PairRun through g_run and starts the tree intersection, which calls TestPair for
 * leaf pairs. TestPair hands triangle pairs to IntersectPolygons and appends hits to two contact
 * lists and one line list, kept in step so that entry k in each belongs to the same contact. The
 * optional colouring afterwards reads the contact lists back from the outputs.
 */
#include "visu/interaction/CollisionDetectionFilter.h"

#include <array>
#include <cmath>

#include <vtkBox.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCommand.h>
#include <vtkExecutive.h>
#include <vtkFieldData.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkLine.h>
#include <vtkLookupTable.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkOBBTree.h>
#include <vtkObjectFactory.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolygon.h>
#include <vtkUnsignedCharArray.h>

vtkStandardNewMacro(CCollisionDetectionFilter);

namespace {

constexpr char kContactCells[] = "ContactCells";

// What a pair test needs while the trees are intersected.
struct PairRun {
  CCollisionDetectionFilter* filter;
  vtkPolyData* input[2];
  vtkIdTypeArray* contacts[2];
  vtkPoints* linePoints;
  vtkCellArray* lines;
  double tolerance;
};
// TestPair is a static callback and reads its run from here, not from its void* argument. Being
// per thread, filters executing on different threads do not see each other's run.
thread_local PairRun* g_run = nullptr;

void Bounds(int n, const double* pts, double b[6]) {
  const double big = static_cast<double>(1e38f);
  // Starts as an inverted box so that the first point replaces both ends; with n = 0 it stays
  // inverted.
  b[0] = b[2] = b[4] = big;
  b[1] = b[3] = b[5] = -big;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      b[2 * c] = std::min(b[2 * c], pts[3 * i + c]);
      b[2 * c + 1] = std::max(b[2 * c + 1], pts[3 * i + c]);
    }
}

// Collects up to two crossing points; true once the second is stored.
struct PointPair {
  double* out[2];
  int count = 0;
  // There is room for two points, so callers must stop as soon as this returns true; a third call
  // would write past the array.
  bool Add(const double x[3]) {
    for (int c = 0; c < 3; ++c) out[count][c] = x[c];
    return ++count == 2;
  }
};

// The edges of A that cross B's plane inside B; the coplanar case only when asked.
bool EdgesAgainst(int na, double* A, int nb, double* B, double boundsB[6], const double nA[3],
                  double nB[3], double tol, bool coplanarCase, PointPair& pair) {
  int missed = 0;
  for (int i = 0; i < na; ++i) {
    double* a0 = A + 3 * i;
    double* a1 = A + 3 * ((i + 1) % na);
    const double dir[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
    double coord[3], t;
    // Cheap rejection: an edge that misses B's box cannot touch B. The coord and t found here are
    // not used further.
    if (!vtkBox::IntersectBox(boundsB, a0, dir, coord, t)) continue;
    double x[3];
    // B's first vertex serves as the plane's point. The call fails for an edge parallel to the
    // plane or one that ends before reaching it.
    if (vtkPlane::IntersectWithLine(a0, a1, nB, B, t, x)) {
      const bool inside =
          nb == 3 ? CCollisionDetectionFilter::PointInTriangle(x, B, B + 3, B + 6, tol)
                  : vtkPolygon::PointInPolygon(x, nb, B, boundsB, nB) == 1;
      if (inside && pair.Add(x)) return true;
      continue;
    }
    // Reached by an edge that meets B's box but not its plane. The coplanar test waits for the
    // second such edge, and the second pass of IntersectPolygons never gets past this line.
    if (!coplanarCase || ++missed < 2) continue;
    const double d[3] = {a0[0] - B[0], a0[1] - B[1], a0[2] - B[2]};
    // Exact comparison: B's first vertex must lie precisely in A's plane, as computed, for the
    // edge-by-edge test to run.
    if (vtkMath::Dot(d, nA) != 0) continue;
    // Coplanar polygons: their edges cross each other.
    for (int j = 0; j < na; ++j) {
      const double* p0 = A + 3 * j;
      const double* p1 = A + 3 * ((j + 1) % na);
      for (int k = 0; k < nb; ++k) {
        double u, v;
        if (vtkLine::Intersection(p0, p1, B + 3 * k, B + 3 * ((k + 1) % nb), u, v) !=
            vtkLine::Intersect)
          continue;
        const double y[3] = {p0[0] + u * (p1[0] - p0[0]), p0[1] + u * (p1[1] - p0[1]),
                             p0[2] + u * (p1[2] - p0[2])};
        if (pair.Add(y)) return true;
      }
    }
  }
  return false;
}

}  // namespace

CCollisionDetectionFilter::CCollisionDetectionFilter() {
  SetNumberOfInputPorts(2);
  SetNumberOfOutputPorts(3);
  Tree0 = vtkOBBTree::New();
  Tree1 = vtkOBBTree::New();
}

CCollisionDetectionFilter::~CCollisionDetectionFilter() {
  if (Tree0) Tree0->Delete();
  if (Tree1) Tree1->Delete();
}

int CCollisionDetectionFilter::FillInputPortInformation(int, vtkInformation* info) {
  info->Set(vtkAlgorithm::INPUT_REQUIRED_DATA_TYPE(), "vtkPolyData");
  return 1;
}

void CCollisionDetectionFilter::SetCellTolerance(double tolerance) {
  const float value = static_cast<float>(tolerance);
  // Compared after narrowing to float: a repeated 0.1 would otherwise differ from the stored 0.1f
  // each time and mark the filter modified again.
  if (value == CellTolerance) return;
  CellTolerance = value;
  Modified();
}

void CCollisionDetectionFilter::SetInput(int index, vtkPolyData* input) {
  if (index < 0 || index > 1)
    vtkErrorMacro(<< "Index " << index
                  << " is out of range in SetInput. Only two inputs allowed!");
  SetInputDataInternal(index, input);
}

vtkPolyData* CCollisionDetectionFilter::GetInput(int index) {
  if (index < 0 || index > 1) {
    vtkErrorMacro(<< "Index " << index
                  << " is out of range in GetInput. Only two inputs allowed!");
    return nullptr;
  }
  if (GetNumberOfInputConnections(index) < 1) return nullptr;
  return vtkPolyData::SafeDownCast(GetExecutive()->GetInputData(index, 0));
}

vtkIdTypeArray* CCollisionDetectionFilter::GetContactCells(int index) {
  if (index < 0 || index > 1) {
    vtkErrorMacro(<< "Index " << index
                  << " is out of range in GetContactCells. There are only two contact cells "
                     "arrays!");
    return nullptr;
  }
  vtkPolyData* out = vtkPolyData::SafeDownCast(GetOutputDataObject(index));
  return out ? vtkIdTypeArray::SafeDownCast(out->GetFieldData()->GetArray(kContactCells))
             : nullptr;
}

vtkIdType CCollisionDetectionFilter::GetNumberOfContacts() {
  vtkIdTypeArray* contacts = GetContactCells(0);
  return contacts ? contacts->GetNumberOfTuples() : 0;
}

bool CCollisionDetectionFilter::PointInTriangle(const double x[3], const double p1[3],
                                                const double p2[3], const double p3[3],
                                                double tol) {
  // The tolerance is compared with squared distances: 0.01 accepts points within 0.1 of a vertex.
  if (vtkMath::Distance2BetweenPoints(x, p1) <= tol ||
      vtkMath::Distance2BetweenPoints(x, p2) <= tol ||
      vtkMath::Distance2BetweenPoints(x, p3) <= tol)
    return true;
  auto sub = [](const double* a, const double* b, double* o) {
    for (int i = 0; i < 3; ++i) o[i] = a[i] - b[i];
  };
  double xp1[3], p1p3[3], xp2[3], p2p1[3], xp3[3], p3p2[3], c[3][3];
  sub(x, p1, xp1);
  sub(p1, p3, p1p3);
  sub(x, p2, xp2);
  sub(p2, p1, p2p1);
  sub(x, p3, xp3);
  sub(p3, p2, p3p2);
  // Each product pairs an edge with the vector from one of its ends to x. In the triangle (0,0),
  // (1,0), (0,1) the point (0.25,0.25) gives three vectors along -z and passes; (1,1) gives -z, -z
  // and +z and fails.
  vtkMath::Cross(xp1, p1p3, c[0]);
  vtkMath::Cross(xp2, p2p1, c[1]);
  vtkMath::Cross(xp3, p3p2, c[2]);
  for (auto& v : c) {
    if (vtkMath::Norm(v) != 0) vtkMath::Normalize(v);
    for (double& e : v)
      if (e > -0.00001 && e < 0.00001) e = 0;
  }
  // Zero is accepted, so a point exactly on an edge, whose product is the zero vector, counts as
  // inside.
  return vtkMath::Dot(c[0], c[1]) >= 0 && vtkMath::Dot(c[1], c[2]) >= 0 &&
         vtkMath::Dot(c[0], c[2]) >= 0;
}

bool CCollisionDetectionFilter::IntersectPolygons(int np, double* P, double boundsP[6], int nq,
                                                  double* Q, double boundsQ[6], double tol,
                                                  double x1[3], double x2[3]) {
  double nP[3], nQ[3];
  vtkPolygon::ComputeNormal(np, P, nP);
  vtkPolygon::ComputeNormal(nq, Q, nQ);
  // Both passes share one pair, so one edge of P through Q and one edge of Q through P together
  // supply the two points. With a single crossing the result is false although x1 has been
  // written, so callers must ignore the points unless it is true.
  PointPair pair{{x1, x2}};
  if (EdgesAgainst(np, P, nq, Q, boundsQ, nP, nQ, tol, true, pair)) return true;
  return EdgesAgainst(nq, Q, np, P, boundsP, nQ, nP, tol, false, pair);
}

int CCollisionDetectionFilter::TestPair(vtkOBBNode* nodeA, vtkOBBNode* nodeB, vtkMatrix4x4*,
                                        void*) {
  PairRun* run = g_run;
  if (!run) return 0;
  const int debug = run->filter->GetDebug();
  // Debug output is switched off for the loops and put back before returning; an early return
  // added in between would leave it off.
  run->filter->SetDebug(0);
  vtkPoints* pointsA = run->input[0]->GetPoints();
  vtkPoints* pointsB = run->input[1]->GetPoints();
  for (vtkIdType ia = 0; ia < nodeA->Cells->GetNumberOfIds(); ++ia) {
    const vtkIdType a = nodeA->Cells->GetId(ia);
    vtkIdType na;
    const vtkIdType* ptsA;
    run->input[0]->GetCellPoints(a, na, ptsA);
    // P and Q hold three vertices each, so cells with fewer points, such as lines, are skipped.
    if (na < 3) continue;
    double P[9], boundsP[6];
    run->input[0]->GetCellBounds(a, boundsP);
    for (int k = 0; k < 3; ++k) pointsA->GetPoint(ptsA[k], P + 3 * k);
    for (vtkIdType ib = 0; ib < nodeB->Cells->GetNumberOfIds(); ++ib) {
      const vtkIdType b = nodeB->Cells->GetId(ib);
      vtkIdType nb;
      const vtkIdType* ptsB;
      run->input[1]->GetCellPoints(b, nb, ptsB);
      if (nb < 3) continue;
      double Q[9], boundsQ[6];
      for (int k = 0; k < 3; ++k) pointsB->GetPoint(ptsB[k], Q + 3 * k);
      Bounds(3, Q, boundsQ);
      double x1[3], x2[3];
      if (!IntersectPolygons(3, P, boundsP, 3, Q, boundsQ, run->tolerance, x1, x2)) continue;
      run->contacts[0]->InsertNextValue(a);
      run->contacts[1]->InsertNextValue(b);
      // Braced initialisers run left to right, so x1 gets the lower id.
      const vtkIdType ids[2] = {run->linePoints->InsertNextPoint(x1),
                                run->linePoints->InsertNextPoint(x2)};
      run->lines->InsertNextCell(2, ids);
    }
  }
  run->filter->SetDebug(debug);
  // A non-negative result lets the tree traversal go on to the next leaf pair; a negative one
  // would end it.
  return 0;
}

int CCollisionDetectionFilter::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                           vtkInformationVector* outputVector) {
  vtkPolyData* in0 = vtkPolyData::GetData(inputVector[0], 0);
  vtkPolyData* in1 = vtkPolyData::GetData(inputVector[1], 0);
  if (!in0) {
    // Returning 1 reports success to the pipeline, so a missing input gives a warning and unfilled
    // outputs, not a failed update.
    vtkWarningMacro(<< "Input 1 hasn't been added... can't execute!");
    return 1;
  }
  if (!in1) {
    vtkWarningMacro(<< "Input 2 hasn't been added... can't execute!");
    return 1;
  }
  vtkPolyData* out[3] = {vtkPolyData::GetData(outputVector, 0),
                         vtkPolyData::GetData(outputVector, 1),
                         vtkPolyData::GetData(outputVector, 2)};
  vtkPolyData* in[2] = {in0, in1};
  vtkIdTypeArray* contacts[2];
  for (int i = 0; i < 2; ++i) {
    out[i]->CopyStructure(in[i]);
    out[i]->GetPointData()->PassData(in[i]->GetPointData());
    out[i]->GetCellData()->PassData(in[i]->GetCellData());
    out[i]->GetFieldData()->PassData(in[i]->GetFieldData());
  }
  vtkNew<vtkPoints> linePoints;
  vtkNew<vtkCellArray> lines;
  out[2]->SetPoints(linePoints);
  out[2]->SetLines(lines);
  for (int i = 0; i < 2; ++i) {
    vtkNew<vtkIdTypeArray> array;
    array->SetName(kContactCells);
    // Done after PassData: AddArray replaces an array of the same name, so a ContactCells list
    // inherited from the input does not survive. The output's reference keeps contacts[i] valid
    // once the vtkNew goes out of scope.
    out[i]->GetFieldData()->AddArray(array);
    contacts[i] = array;
  }
  InvokeEvent(vtkCommand::StartEvent, nullptr);
  vtkOBBTree* trees[2] = {Tree0, Tree1};
  for (int i = 0; i < 2; ++i) {
    trees[i]->SetDataSet(in[i]);
    trees[i]->AutomaticOn();
    trees[i]->SetNumberOfCellsPerNode(NumberOfCellsPerNode);
    trees[i]->BuildLocator();
  }
  for (vtkOBBTree* t : trees) t->SetTolerance(BoxTolerance);
  PairRun run{this, {in0, in1}, {contacts[0], contacts[1]}, linePoints, lines, CellTolerance};
  // The earlier value is put back afterwards, so that an execution nested inside another on this
  // thread does not lose the outer run.
  PairRun* previous = g_run;
  g_run = &run;
  NumberOfBoxTests = std::abs(Tree0->IntersectWithOBBTree(Tree1, nullptr, &TestPair, this));
  g_run = previous;

  if (GenerateScalars) {
    const vtkIdType n = GetNumberOfContacts();
    // With contacts, cells that take no part get the chosen opacity (0.5 gives 127); without
    // contacts the cells stay opaque white.
    const unsigned char alpha =
        static_cast<unsigned char>(n >= 1 ? Opacity * 255.0f : 255.0f);
    vtkNew<vtkLookupTable> table;
    if (n > 0) {
      table->SetTableRange(0, static_cast<double>(n - 1));
      table->SetNumberOfTableValues(n);
      table->Build();
    }
    for (int i = 0; i < 2; ++i) {
      vtkNew<vtkUnsignedCharArray> colours;
      colours->SetNumberOfComponents(4);
      colours->SetNumberOfTuples(in[i]->GetNumberOfCells());
      for (vtkIdType c = 0; c < in[i]->GetNumberOfCells(); ++c)
        colours->SetTypedTuple(c, std::array<unsigned char, 4>{255, 255, 255, alpha}.data());
      for (vtkIdType k = 0; k < n; ++k) {
        double rgba[4];
        table->GetTableValue(k, rgba);
        const unsigned char c[4] = {static_cast<unsigned char>(rgba[0] * 255),
                                    static_cast<unsigned char>(rgba[1] * 255),
                                    static_cast<unsigned char>(rgba[2] * 255), 255};
        // Contact k gets the same colour on both outputs. A cell that takes part in several
        // contacts is listed once for each and keeps the colour of the last.
        colours->SetTypedTuple(GetContactCells(i)->GetValue(k), c);
      }
      out[i]->GetCellData()->SetScalars(colours);
    }
  }
  InvokeEvent(vtkCommand::EndEvent, nullptr);
  return 1;
}

void CCollisionDetectionFilter::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << indent << "Box Tolerance: " << BoxTolerance << "\n";
  os << indent << "Cell Tolerance: " << CellTolerance << "\n";
  os << indent << "Number of cells per bucket: " << NumberOfCellsPerNode << "\n";
}
